#include "host/sinks/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
}

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "host/audio/fade_out.h"
#include "host/sinks/mp4_text_tracks.h"
#include "host/sinks/picture_scaler.h"

namespace vpc {

namespace {

// The VGA's refresh rate, 25175000 / (800 x 449) Hz: the files' nominal
// frame rate, so that other tools take every frame; the timestamps are the
// machine's own, each frame lasting until the next change.
constexpr AVRational kRefreshRate{25175000, 800 * 449};
constexpr AVRational kMicroseconds{1, 1000000};
constexpr AVRational kScanLine{800, 25175000};  // refreshes come at whole lines

// Matroska and WebM go to the disk a cluster at a time, each at most a
// second long: a run killed on the way leaves a file that plays up to
// about a second before the kill. (A plain MP4 needs its end to play.)
constexpr const char* kClusters = "cluster_time_limit=1000";

// What each container gets. Matroska and WebM store milliseconds (their
// frames are timed in microseconds of machine time on the way); MP4 is
// timed in the VGA's scan lines, so every refresh is exact and each frame
// lasts whole refreshes.
struct ContainerChoice {
  const char* extension;
  const char* muxer;
  const char* video_codec;
  const char* video_options;
  AVPixelFormat pixels;
  const char* audio_codec;
  std::int64_t audio_bit_rate;  // 0: lossless
  const char* muxer_options;
  AVRational video_time_base;
  int threads;  // the video encoder's, whatever the cores
};

// The encoders' thread counts are the container's own, not the machine's,
// so a run gives the same bytes on any machine (the lossy encoders decide
// by what each thread sees; x264 writes its count into its settings text).
// Lossless H.264 gets four frame threads even on two cores: frames in
// flight keep both busy while the machine runs; the lossy ones two.
// H.264 for MP4 looks 3 frames ahead (each frame it holds is about 4 MB at
// 1440x1080), in the encoder's own thread: against 10, the file is smaller
// and the picture within 0.1 dB, in 30 MB less. Its motion search refines
// less (subq 1 for veryfast's 2): 5-10% less CPU, the same PSNR and SSIM
// against the lossless picture, 6% more bytes.
constexpr ContainerChoice kChoices[] = {
    {".mkv", "matroska", "libx264rgb", "preset=ultrafast:crf=0", AV_PIX_FMT_BGR0, "flac", 0, kClusters, kMicroseconds,
     4},
    {".mp4", "mp4", "libx264", "preset=veryfast:crf=18:bf=0:rc-lookahead=3:subq=1:x264-params=sync-lookahead=0",
     AV_PIX_FMT_YUV420P, "aac", 192000, "movflags=+faststart:movie_timescale=125875",  // the edit lists in lines too
     kScanLine, 2},
    {".webm", "webm", "libvpx-vp9",
     "crf=20:b=0:deadline=realtime:cpu-used=8:row-mt=1:tile-columns=2:lag-in-frames=0", AV_PIX_FMT_YUV420P,
     "libopus", 160000, kClusters, kMicroseconds, 2},
};
// What the machine may get ahead of the recording by, in bytes of pictures
// and sound not yet taken (16 pictures: the scaling keeps up, the encoding
// sets the pace), and what the scaled pictures between the scaling and the
// encoding may take (2 to 4 of them; 2 at 1440x1080).
constexpr std::size_t kQueueBytes = 4 << 20;
constexpr std::size_t kScaledBytes = 6 << 20;
// Encoder threads times picture size, at most: each thread holds frames.
constexpr std::int64_t kThreadPixels = 8 * 1440 * 1080;
constexpr int kVariableAudioFrame = 4096;

const ContainerChoice* choice_for(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const ContainerChoice& c : kChoices) {
    if (ext == c.extension) return &c;
  }
  return nullptr;
}

std::string av_error(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// x264 asks for its pictures in 2 MB pages, each picture's buffer rounded
// up to whole ones and resident at once; in 4 kB pages only what it
// touches counts (8 MB less at 1440x1080, and no slower). The setting is
// the process's, from the recording's start on.
void use_small_pages() {
#ifdef __linux__
  prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One step of work, handed on from thread to thread in the order it came.
struct Item {
  enum Kind { frame, sound, end, subtitle } kind;
  Time t = 0;                         // frame: shown from; sound: its start; end: the run's
  std::vector<std::uint32_t> pixels;  // frame, as fed
  std::vector<std::int16_t> samples;  // sound
  AVFrame* picture = nullptr;         // frame, scaled for the codec
  Time until = 0;                     // frame, scaled: shown until
  int rate = 0;                       // sound: frames a second
  std::string text{};                 // subtitle, shown from t until `until`, on stream `rate`

  std::size_t bytes() const { return pixels.size() * 4 + samples.size() * 2 + text.size(); }
};

// Bytes that may be in flight; take() waits for room, though one item
// alone always fits.
class ByteBudget {
 public:
  explicit ByteBudget(std::size_t limit) : limit_(limit) {}
  void take(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] { return used_ == 0 || used_ + n <= limit_; });
    used_ += n;
  }
  void give_back(std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    used_ -= std::min(n, used_);
    room_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable room_;
  std::size_t limit_, used_ = 0;
};

// Items from one thread to another; pop() waits for one.
class Channel {
 public:
  void push(Item item) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(item));
    ready_.notify_one();
  }
  Item pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return !items_.empty(); });
    Item item = std::move(items_.front());
    items_.pop_front();
    return item;
  }
  std::deque<Item> take_all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(items_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Item> items_;
};

}  // namespace

Problem VideoRecorder::check(const RecordOptions& o) {
  const ContainerChoice* c = choice_for(o.path);
  if (!c) return "cannot record to " + o.path + ": the name must end in .mkv, .mp4 or .webm";
  if (!size_fits(o.width, o.height)) {
    return "the recording's size must be even, from 320x200 to " + std::to_string(kMaxWidth) + "x" +
           std::to_string(kMaxHeight);
  }
  for (const char* codec : {c->video_codec, c->audio_codec}) {
    if (!avcodec_find_encoder_by_name(codec)) return std::string("this FFmpeg has no ") + codec + " encoder";
  }
  return std::nullopt;
}

// Three threads: the feeding one copies; the scaling one holds each
// picture until the next (so its end is known) and scales it; the encoding
// one encodes the pictures and the sound and writes the file.
struct VideoRecorder::Impl {
  explicit Impl(RecordOptions o) : options(std::move(o)), choice(choice_for(options.path)) {
    const int bytes = av_image_get_buffer_size(choice->pixels, options.width, options.height, 1);
    const std::size_t picture = static_cast<std::size_t>(std::max(bytes, 1));
    const std::size_t pictures = std::clamp<std::size_t>(kScaledBytes / std::max<std::size_t>(picture, 1), 2, 4);
    for (std::size_t i = 0; i < pictures; ++i) spare.push(Item{Item::frame, 0, {}, {}, av_frame_alloc()});
  }
  ~Impl() {
    close();
    for (Item& item : spare.take_all()) av_frame_free(&item.picture);
  }

  RecordOptions options;
  const ContainerChoice* choice;
  Channel to_scale, to_encode, spare;  // spare: scaled pictures free for reuse
  ByteBudget queued{kQueueBytes};  // fed, not yet scaled (pictures) or encoded (sound)
  std::thread scaling, encoding;

  // The feeding side.
  std::vector<std::uint32_t> last;
  bool finished = false;

  // Either thread may fail; `error` is read once `failed` is seen
  // (problem()).
  std::mutex fail_mutex;
  std::atomic<bool> failed{false};
  std::string error;
  RecordStats stats;  // scaling by the one, the rest by the other

  // The scaling thread.
  std::unique_ptr<PictureScaler> scaler;

  // The encoding thread.
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  SwrContext* resampler = nullptr;  // made at the first sound, from its rate
  int in_rate = 0;
  AVAudioFifo* fifo = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  int audio_frame = 0;
  bool opened = false;
  std::map<std::int64_t, std::int64_t> durations;  // by pts, for codecs that hold frames back
  std::int64_t last_pts = -1;
  std::vector<std::int16_t> sound_tail;  // the last few milliseconds of sound, faded at the end
  std::int64_t samples_in = 0;
  std::int64_t samples_queued = 0;  // into the FIFO, at the codec's rate
  std::int64_t samples_sent = 0;

  void run_scaling();
  bool scale(const Item& f, Time until);
  void run_encoding();
  void handle(Item& item);
  bool fail(const std::string& what, int code = 0) {
    std::lock_guard<std::mutex> lock(fail_mutex);
    if (failed) return false;
    error = code ? what + ": " + av_error(code) : what;
    failed.store(true, std::memory_order_release);
    return false;
  }
  Problem problem() const {
    if (!failed.load(std::memory_order_acquire)) return std::nullopt;
    return error;
  }
  bool open();
  bool open_video();
  bool open_audio();
  std::int64_t stamp(Time t) const;
  bool encode_picture(AVFrame* picture, Time from, Time until);
  bool start_resampler(int rate);
  bool lead_in(const Item& first);
  bool sound_in(const std::int16_t* stereo, std::size_t count);
  bool queue_sound(const std::int16_t* stereo, int frames);
  bool encode_sound(bool last);
  bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
  bool complete();
  void close();

  // The subtitle streams.
  std::vector<AVCodecContext*> subtitle_codecs;
  std::vector<AVStream*> subtitle_streams;
  bool open_subtitles();
  bool encode_subtitle(const Item& item);
};

void VideoRecorder::Impl::run_scaling() {
  Item held{Item::end, 0, {}, {}};  // the picture on screen
  for (;;) {
    Item item = to_scale.pop();
    if (item.kind == Item::frame) {
      queued.give_back(item.bytes());
      if (held.kind == Item::frame && !failed) scale(held, item.t);
      held = std::move(item);
      continue;
    }
    const bool end = item.kind == Item::end;
    if (end && held.kind == Item::frame && !failed) scale(held, std::max(item.t, held.t));
    to_encode.push(std::move(item));
    if (end) break;
  }
}

// Into a spare picture of the codec's format, handed to the encoding.
bool VideoRecorder::Impl::scale(const Item& f, Time until) {
  const int w = options.width, h = options.height;
  if (!scaler) scaler = std::make_unique<PictureScaler>(kSourceWidth, kSourceHeight, w, h);
  Item out = spare.pop();  // waits while the encoding is behind
  auto start = std::chrono::steady_clock::now();
  AVFrame* p = out.picture;
  int r = 0;
  if (!p->buf[0]) {
    p->format = choice->pixels;
    p->width = w;
    p->height = h;
    r = av_frame_get_buffer(p, 0);
  } else {
    r = av_frame_make_writable(p);  // the codec may still hold it
  }
  if (r < 0) {
    spare.push(std::move(out));
    return fail("out of memory", r);
  }
  if (choice->pixels == AV_PIX_FMT_BGR0) {
    scaler->scale(f.pixels.data(), reinterpret_cast<std::uint32_t*>(p->data[0]), p->linesize[0] / 4);
  } else {
    scaler->scale_yuv420(f.pixels.data(), {{p->data[0], p->data[1], p->data[2]},
                                           {p->linesize[0], p->linesize[1], p->linesize[2]}});
  }
  stats.scaling += seconds_since(start);
  out.t = f.t;
  out.until = until;
  to_encode.push(std::move(out));
  return true;
}

void VideoRecorder::Impl::run_encoding() {
  for (;;) {
    Item item = to_encode.pop();
    if (!failed) handle(item);
    if (item.kind == Item::sound) queued.give_back(item.bytes());
    if (item.picture) spare.push(std::move(item));
    else if (item.kind == Item::end) break;
  }
  close();
}

void VideoRecorder::Impl::handle(Item& item) {
  switch (item.kind) {
    case Item::frame:
      if (!opened && !open()) return;
      encode_picture(item.picture, item.t, item.until);
      return;
    case Item::sound:
      if (item.samples.empty() || (!opened && !open())) return;
      if (!resampler && !(start_resampler(item.rate) && lead_in(item))) return;
      sound_tail.insert(sound_tail.end(), item.samples.begin(), item.samples.end());
      if (const std::size_t keep = 2 * fade_out_frames(in_rate); sound_tail.size() > keep) {
        const std::size_t n = sound_tail.size() - keep;
        if (sound_in(sound_tail.data(), n)) encode_sound(false);
        sound_tail.erase(sound_tail.begin(), sound_tail.begin() + static_cast<std::ptrdiff_t>(n));
      }
      return;
    case Item::end:
      if (opened) complete();
      return;
    case Item::subtitle:
      if (!opened && !open()) return;
      encode_subtitle(item);
      return;
  }
}

bool VideoRecorder::Impl::open() {
  opened = true;
  const std::string& path = options.path;
  int r = avformat_alloc_output_context2(&format, nullptr, choice->muxer, path.c_str());
  if (r < 0) return fail("cannot start " + path, r);
  // The codecs' priming (AAC, Opus) stays before zero: the picture keeps
  // the machine's times rather than moving with the sound.
  format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
  format->flags |= AVFMT_FLAG_BITEXACT;  // the same run, the same file
  format->flush_packets = 1;              // each finished cluster onto the disk
  if (!open_video() || !open_audio() || !open_subtitles()) return false;
  if ((r = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return fail("cannot write " + path, r);
  AVDictionary* muxer_options = nullptr;
  av_dict_parse_string(&muxer_options, choice->muxer_options, "=", ":", 0);
  if (!subtitle_streams.empty() && std::strcmp(choice->muxer, "mp4") != 0) {
    av_dict_set(&muxer_options, "default_mode", "infer_no_subs", 0);  // subtitles off until asked for
  }
  r = avformat_write_header(format, &muxer_options);
  av_dict_free(&muxer_options);
  if (r < 0) return fail("cannot write " + path, r);
  packet = av_packet_alloc();
  return true;
}

bool VideoRecorder::Impl::open_video() {
  const AVCodec* codec = avcodec_find_encoder_by_name(choice->video_codec);
  if (!codec || !(video = avcodec_alloc_context3(codec))) return fail(std::string("no ") + choice->video_codec);
  const int w = options.width, h = options.height;
  video->width = w;
  video->height = h;
  video->pix_fmt = choice->pixels;
  av_reduce(&video->time_base.num, &video->time_base.den, choice->video_time_base.num, choice->video_time_base.den,
            INT_MAX);
  video->framerate = kRefreshRate;
  // Shown at 4:3 whatever the size.
  av_reduce(&video->sample_aspect_ratio.num, &video->sample_aspect_ratio.den, 4LL * h, 3LL * w, INT_MAX);
  // The container's count (a codec's own choice is one and a half a core,
  // each holding frames of its own), and a few at most at the larger sizes.
  const int most = static_cast<int>(std::clamp<std::int64_t>(kThreadPixels / (std::int64_t(w) * h), 2, 16));
  video->thread_count = std::min(choice->threads, most);
  if (choice->pixels != AV_PIX_FMT_BGR0) {
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->color_range = AVCOL_RANGE_MPEG;
  }
  if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* settings = nullptr;
  av_dict_parse_string(&settings, choice->video_options, "=", ":", 0);
  const int r = avcodec_open2(video, codec, &settings);
  av_dict_free(&settings);
  if (r < 0) return fail(std::string("cannot start the ") + choice->video_codec + " encoder", r);
  video_stream = avformat_new_stream(format, nullptr);
  if (!video_stream) return fail("cannot add the video stream");
  video_stream->time_base = video->time_base;
  video_stream->avg_frame_rate = kRefreshRate;  // Matroska's default duration, MP4's nominal rate
  video_stream->sample_aspect_ratio = video->sample_aspect_ratio;
  avcodec_parameters_from_context(video_stream->codecpar, video);
  return true;
}

bool VideoRecorder::Impl::open_audio() {
  const AVCodec* codec = avcodec_find_encoder_by_name(choice->audio_codec);
  if (!codec || !(audio = avcodec_alloc_context3(codec))) return fail(std::string("no ") + choice->audio_codec);
  const int rate = kSoundRate;
  audio->sample_rate = rate;
  audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  av_channel_layout_copy(&audio->ch_layout, &stereo);
  audio->bit_rate = choice->audio_bit_rate;
  audio->time_base = {1, rate};
  if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = avcodec_open2(audio, codec, nullptr);
  if (r < 0) return fail(std::string("cannot start the ") + choice->audio_codec + " encoder", r);
  audio_frame = audio->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                    ? audio->frame_size
                    : kVariableAudioFrame;
  audio_stream = avformat_new_stream(format, nullptr);
  if (!audio_stream) return fail("cannot add the audio stream");
  audio_stream->time_base = audio->time_base;
  avcodec_parameters_from_context(audio_stream->codecpar, audio);
  fifo = av_audio_fifo_alloc(audio->sample_fmt, 2, audio_frame * 2);
  sound = av_frame_alloc();
  if (!fifo || !sound) return fail("out of memory");
  return true;
}

// From the mixer's rate (an exact copy when it is the codec's) to the
// codec's format.
bool VideoRecorder::Impl::start_resampler(int rate) {
  in_rate = rate;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  int r = swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &stereo,
                              AV_SAMPLE_FMT_S16, rate, 0, nullptr);
  if (r < 0 || (r = swr_init(resampler)) < 0) return fail("cannot resample the sound", r);
  return true;
}

// The sound starts at machine time 0: silence a mixer left out before its
// first sound (for an output that opens only then) is put back.
bool VideoRecorder::Impl::lead_in(const Item& first) {
  std::int64_t missing = av_rescale_rnd(first.t, first.rate, kSecond, AV_ROUND_DOWN);
  const std::vector<std::int16_t> silence(2 * static_cast<std::size_t>(first.rate), 0);
  while (missing > 0) {
    const int n = static_cast<int>(std::min<std::int64_t>(missing, first.rate));
    samples_in += n;
    if (!queue_sound(silence.data(), n)) return false;
    missing -= n;
  }
  return true;
}

// Machine time in the codec's time base, to the nearest step.
std::int64_t VideoRecorder::Impl::stamp(Time t) const {
  return av_rescale_q_rnd(t, AVRational{1, static_cast<int>(kSecond)}, video->time_base, AV_ROUND_NEAR_INF);
}

bool VideoRecorder::Impl::encode_picture(AVFrame* picture, Time from, Time until) {
  const std::int64_t pts = std::max(stamp(from), last_pts + 1);  // off the grid, two could round to one
  last_pts = pts;
  picture->pts = pts;
  durations[pts] = std::max<std::int64_t>(1, stamp(until) - pts);
  ++stats.frames;
  return send(video, video_stream, picture);
}

// Resampled (or only converted) into the FIFO, in the codec's format.
bool VideoRecorder::Impl::queue_sound(const std::int16_t* stereo, int frames) {
  if (!resampler) return true;  // no sound came
  auto start = std::chrono::steady_clock::now();
  const int room = swr_get_out_samples(resampler, frames);
  if (room < 0) return fail("cannot resample the sound", room);
  std::vector<std::uint8_t*> planes(2, nullptr);
  int r = av_samples_alloc(planes.data(), nullptr, 2, std::max(room, 1), audio->sample_fmt, 0);
  if (r < 0) return fail("out of memory", r);
  const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(stereo);
  int got = swr_convert(resampler, planes.data(), room, stereo ? &in : nullptr, frames);
  if (!stereo) {
    // The end: exactly as many samples as the machine's time holds.
    const std::int64_t total = av_rescale_rnd(samples_in, audio->sample_rate, in_rate, AV_ROUND_NEAR_INF);
    got = static_cast<int>(std::clamp<std::int64_t>(total - samples_queued, 0, std::max(got, 0)));
  }
  if (got > 0) av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes.data()), got);
  samples_queued += std::max(got, 0);
  av_freep(&planes[0]);
  stats.audio_encoding += seconds_since(start);
  return got >= 0 || fail("cannot resample the sound", got);
}

// Whole codec frames from the FIFO; at the end the rest as well.
bool VideoRecorder::Impl::encode_sound(bool last) {
  const bool short_last = audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
  while (av_audio_fifo_size(fifo) >= audio_frame || (last && av_audio_fifo_size(fifo) > 0)) {
    const int n = std::min(audio_frame, av_audio_fifo_size(fifo));
    av_frame_unref(sound);
    sound->format = audio->sample_fmt;
    sound->sample_rate = audio->sample_rate;
    av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
    sound->nb_samples = n < audio_frame && !short_last ? audio_frame : n;
    int r = av_frame_get_buffer(sound, 0);
    if (r < 0) return fail("out of memory", r);
    if (sound->nb_samples > n) {
      av_samples_set_silence(sound->extended_data, n, sound->nb_samples - n, 2, audio->sample_fmt);
    }
    av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->extended_data), n);
    sound->pts = samples_sent;
    samples_sent += sound->nb_samples;
    if (!send(audio, audio_stream, sound)) return false;
  }
  return true;
}

// One frame (or the end, with nullptr) into a codec, and what comes out
// into the file.
bool VideoRecorder::Impl::send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
  auto start = std::chrono::steady_clock::now();
  double& encoding = codec == video ? stats.video_encoding : stats.audio_encoding;
  int r = avcodec_send_frame(codec, frame);
  if (r < 0) return fail(std::string("cannot encode with ") + codec->codec->name, r);
  for (;;) {
    r = avcodec_receive_packet(codec, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) return fail(std::string("cannot encode with ") + codec->codec->name, r);
    if (codec == video) {
      if (auto d = durations.find(packet->pts); d != durations.end()) {
        packet->duration = d->second;
        durations.erase(d);
      }
    }
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    encoding += seconds_since(start);
    start = std::chrono::steady_clock::now();
    r = av_interleaved_write_frame(format, packet);
    stats.writing += seconds_since(start);
    start = std::chrono::steady_clock::now();
    if (r < 0) return fail("cannot write " + options.path, r);
  }
  encoding += seconds_since(start);
  return true;
}

// Interleaved samples of the run's sound, in order.
bool VideoRecorder::Impl::sound_in(const std::int16_t* stereo, std::size_t count) {
  samples_in += static_cast<std::int64_t>(count / 2);
  return queue_sound(stereo, static_cast<int>(count / 2));
}

bool VideoRecorder::Impl::complete() {
  fade_out(sound_tail.data(), sound_tail.size() / 2);
  if (!sound_in(sound_tail.data(), sound_tail.size())) return false;
  sound_tail.clear();
  if (!queue_sound(nullptr, 0) || !encode_sound(true)) return false;
  if (!send(video, video_stream, nullptr) || !send(audio, audio_stream, nullptr)) return false;
  int r = av_write_trailer(format);
  if (r < 0) return fail("cannot finish " + options.path, r);
  if (!subtitle_streams.empty() && std::strcmp(choice->muxer, "mp4") == 0) {
    if ((r = avio_closep(&format->pb)) < 0) return fail("cannot finish " + options.path, r);
    if (auto problem = disable_mp4_text_tracks(options.path)) return fail(*problem);
  }
  return true;
}

void VideoRecorder::Impl::close() {
  if (format && format->pb) avio_closep(&format->pb);
  avformat_free_context(format);
  format = nullptr;
  avcodec_free_context(&video);
  avcodec_free_context(&audio);
  for (AVCodecContext*& c : subtitle_codecs) avcodec_free_context(&c);
  subtitle_codecs.clear();
  subtitle_streams.clear();
  swr_free(&resampler);
  if (fifo) av_audio_fifo_free(fifo);
  fifo = nullptr;
  av_frame_free(&sound);
  av_packet_free(&packet);
}

// Subtitles: one stream for each language asked for, in the container's
// text format, every one of them off by default. The encoders take ASS
// events, so they get an ASS header with one plain style.
namespace {

constexpr AVRational kSubtitleTimeBase{1, 1000};

const char* subtitle_encoder_for(const ContainerChoice& c) {
  if (std::strcmp(c.muxer, "mp4") == 0) return "mov_text";
  if (std::strcmp(c.muxer, "webm") == 0) return "webvtt";
  return "srt";
}

constexpr char kAssHeader[] =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "PlayResX: 384\n"
    "PlayResY: 288\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// ASS takes braces and backslashes as its own; a line break is \N.
std::string ass_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\N";
    } else {
      out += c == '{' ? '(' : c == '}' ? ')' : c == '\\' ? '/' : c;
    }
  }
  return out;
}

}  // namespace

bool VideoRecorder::Impl::open_subtitles() {
  const char* name = subtitle_encoder_for(*choice);
  for (const std::string& language : options.subtitle_languages) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!c) return fail(std::string("no ") + name + " encoder");
    subtitle_codecs.push_back(c);
    c->time_base = kSubtitleTimeBase;
    c->subtitle_header = static_cast<std::uint8_t*>(av_malloc(sizeof kAssHeader));
    if (!c->subtitle_header) return fail("out of memory");
    std::memcpy(c->subtitle_header, kAssHeader, sizeof kAssHeader);
    c->subtitle_header_size = static_cast<int>(sizeof kAssHeader - 1);
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int r = avcodec_open2(c, codec, nullptr);
    if (r < 0) return fail(std::string("cannot start the ") + name + " encoder", r);
    AVStream* st = avformat_new_stream(format, nullptr);
    if (!st) return fail("cannot add a subtitle stream");
    st->time_base = kSubtitleTimeBase;
    st->disposition = 0;
    av_dict_set(&st->metadata, "language", language.c_str(), 0);
    avcodec_parameters_from_context(st->codecpar, c);
    subtitle_streams.push_back(st);
  }
  return true;
}

bool VideoRecorder::Impl::encode_subtitle(const Item& item) {
  const auto track = static_cast<std::size_t>(item.rate);
  if (track >= subtitle_codecs.size()) return true;
  AVCodecContext* c = subtitle_codecs[track];
  const std::int64_t start_ms = item.t / kMillisecond, end_ms = item.until / kMillisecond;
  if (end_ms <= start_ms) return true;
  const std::string event = "0,0,Default,,0,0,0,," + ass_text(item.text);
  AVSubtitleRect rect{};
  rect.type = SUBTITLE_ASS;
  rect.ass = const_cast<char*>(event.c_str());
  AVSubtitleRect* rects[] = {&rect};
  AVSubtitle sub{};
  sub.num_rects = 1;
  sub.rects = rects;
  sub.start_display_time = 0;
  sub.end_display_time = static_cast<std::uint32_t>(end_ms - start_ms);
  sub.pts = av_rescale_q(start_ms, kSubtitleTimeBase, AV_TIME_BASE_Q);
  std::vector<std::uint8_t> buffer(event.size() * 2 + 1024);
  const int size = avcodec_encode_subtitle(c, buffer.data(), static_cast<int>(buffer.size()), &sub);
  if (size < 0) return fail(std::string("cannot encode with ") + c->codec->name, size);
  AVPacket* p = av_packet_alloc();
  if (!p || av_new_packet(p, size) < 0) {
    av_packet_free(&p);
    return fail("out of memory");
  }
  std::memcpy(p->data, buffer.data(), static_cast<std::size_t>(size));
  p->pts = p->dts = start_ms;
  p->duration = end_ms - start_ms;
  p->stream_index = subtitle_streams[track]->index;
  av_packet_rescale_ts(p, kSubtitleTimeBase, subtitle_streams[track]->time_base);
  const int r = av_interleaved_write_frame(format, p);
  av_packet_free(&p);
  if (r < 0) return fail("cannot write " + options.path, r);
  return true;
}

VideoRecorder::VideoRecorder(RecordOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  av_log_set_level(AV_LOG_FATAL);  // failures are told in our words, by the calls that meet them
  use_small_pages();
  impl_->scaling = std::thread([this] { impl_->run_scaling(); });
  impl_->encoding = std::thread([this] { impl_->run_encoding(); });
}

VideoRecorder::~VideoRecorder() { finish(0); }

Problem VideoRecorder::add_frame(const std::uint32_t* pixels, Time t) {
  Impl& d = *impl_;
  const std::size_t n = static_cast<std::size_t>(kSourceWidth) * kSourceHeight;
  if (d.finished || (!d.last.empty() && std::memcmp(d.last.data(), pixels, n * 4) == 0)) return d.problem();
  d.last.assign(pixels, pixels + n);
  Item item{Item::frame, t, d.last, {}};
  d.queued.take(item.bytes());  // the machine waits only when the recording is far behind
  d.to_scale.push(std::move(item));
  return d.problem();
}

Problem VideoRecorder::add_sound(const std::int16_t* stereo, std::size_t frames, int rate, Time start) {
  Impl& d = *impl_;
  if (d.finished || frames == 0 || rate <= 0) return d.problem();
  Item item{Item::sound, start, {}, std::vector<std::int16_t>(stereo, stereo + frames * 2), nullptr, 0, rate};
  d.queued.take(item.bytes());
  d.to_scale.push(std::move(item));
  return d.problem();
}

Problem VideoRecorder::finish(Time end) {
  Impl& d = *impl_;
  if (!d.finished) {
    d.finished = true;
    d.to_scale.push(Item{Item::end, end, {}, {}});
    d.scaling.join();
    d.encoding.join();
  }
  return d.problem();
}

Problem VideoRecorder::add_subtitle(int track, const std::string& text, Time start, Time end) {
  Impl& d = *impl_;
  if (d.finished || track < 0 || track >= static_cast<int>(d.options.subtitle_languages.size()) || end <= start) {
    return d.problem();
  }
  Item item{Item::subtitle, start, {}, {}, nullptr, end, track};
  item.text = text;
  d.to_scale.push(std::move(item));
  return d.problem();
}

RecordStats VideoRecorder::stats() const { return impl_->stats; }

}  // namespace vpc
