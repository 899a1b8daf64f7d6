/*
 * Decodes a whole media file into memory in one pass. One decoder is opened for the best video
 * stream, one for the best audio stream and one for each subtitle stream that has a decoder;
 * packets then go to them by stream index. Pictures are reduced to 320x200 samples, sound is
 * converted to 16-bit stereo and subtitle packets become cues. A file without video is an error,
 * while sound and subtitles may be absent. After the last packet the video and audio decoders are
 * flushed for the frames they still hold.
 */
#include "tests/media_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int kW = 320, kH = 200;

struct Decoder {
  AVCodecContext* codec = nullptr;
  int stream = -1;
  ~Decoder() { avcodec_free_context(&codec); }
  bool open(AVFormatContext* format, AVMediaType type) {
    // When no such stream exists the index stays negative, so it matches no packet later on.
    stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (stream < 0) return false;
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* c = avcodec_find_decoder(par->codec_id);
    codec = avcodec_alloc_context3(c);
    return codec && avcodec_parameters_to_context(codec, par) >= 0 && avcodec_open2(codec, c, nullptr) >= 0;
  }
};

// The picture in RGB, then one pixel from the middle of each source pixel's
// block.
Shot sample(const AVFrame* f, AVRational time_base) {
  Shot s;
  // Timestamps count in the stream's time base: 3 in units of 1/30 s becomes 100000 microseconds.
  s.time_us = av_rescale_q(f->best_effort_timestamp, time_base, {1, 1000000});
  // Source and target sizes are equal, so this changes the pixel format and scales nothing.
  SwsContext* to_rgb = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                      AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
  const bool yuv = f->format == AV_PIX_FMT_YUV420P;
  if (yuv) {
    // YUV is read as BT.709 in limited range and written as full-range RGB; 1 << 16 is 1.0 in
    // fixed point, leaving contrast and saturation as they are. Other tables would shift the
    // colours that the tests compare.
    sws_setColorspaceDetails(to_rgb, sws_getCoefficients(SWS_CS_ITU709), 0, sws_getCoefficients(SWS_CS_ITU709), 1, 0,
                             1 << 16, 1 << 16);
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(f->width) * f->height * 3);
  std::uint8_t* planes[1] = {rgb.data()};
  const int strides[1] = {f->width * 3};
  sws_scale(to_rgb, f->data, f->linesize, 0, f->height, planes, strides);
  sws_freeContext(to_rgb);
  s.rgb.resize(kW * kH * 3);
  for (int y = 0; y < kH; ++y) {
    // The half picks the middle of a block: at 600 rows, three to a source row, y = 1 reads row 4
    // out of 3 to 5. At 200 rows y reads itself.
    const int sy = static_cast<int>((y + 0.5) * f->height / kH);
    for (int x = 0; x < kW; ++x) {
      const int sx = static_cast<int>((x + 0.5) * f->width / kW);
      for (int c = 0; c < 3; ++c) s.rgb[(y * kW + x) * 3 + c] = rgb[(static_cast<std::size_t>(sy) * f->width + sx) * 3 + c];
    }
  }
  return s;
}

}  // namespace

Media read_media(const std::string& path) {
  Media m;
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(format, nullptr) < 0) {
    m.error = "cannot open " + path;
    avformat_close_input(&format);
    return m;
  }
  // Closes the file on every return from here on. The decoders are declared after it, so they are
  // destroyed first.
  std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closer(&format, avformat_close_input);
  m.duration = format->duration > 0 ? format->duration / double(AV_TIME_BASE) : 0;
  Decoder video, audio;
  if (!video.open(format, AVMEDIA_TYPE_VIDEO)) {
    m.error = "no video";
    return m;
  }
  m.video_codec = avcodec_get_name(video.codec->codec_id);
  SwrContext* to_s16 = nullptr;
  if (audio.open(format, AVMEDIA_TYPE_AUDIO)) {
    m.audio_codec = avcodec_get_name(audio.codec->codec_id);
    m.audio_rate = audio.codec->sample_rate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // The rate is the same on both sides, so samples change their format and channel layout but
    // are not resampled.
    swr_alloc_set_opts2(&to_s16, &stereo, AV_SAMPLE_FMT_S16, m.audio_rate, &audio.codec->ch_layout,
                        audio.codec->sample_fmt, m.audio_rate, 0, nullptr);
    swr_init(to_s16);
  }
  // Subtitle streams: each with a decoder of its own.
  std::map<int, std::pair<AVCodecContext*, std::size_t>> subtitle_decoders;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* st = format->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) continue;
    SubtitleStream s;
    s.codec = avcodec_get_name(st->codecpar->codec_id);
    if (const AVDictionaryEntry* lang = av_dict_get(st->metadata, "language", nullptr, 0)) s.language = lang->value;
    s.shown_by_default = st->disposition & AV_DISPOSITION_DEFAULT;
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (c) {
      avcodec_parameters_to_context(c, st->codecpar);
      // The decoder needs the unit of the packet times to interpret them.
      c->pkt_timebase = st->time_base;
      if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
    }
    // A stream without a usable decoder is still listed, with a null context, so that the result
    // keeps the container's stream order; its cues stay empty. The second value is the stream's
    // place in the result.
    subtitle_decoders[static_cast<int>(i)] = {c, m.subtitles.size()};
    m.subtitles.push_back(s);
  }
  auto read_subtitle = [&](AVPacket* p) {
    auto& [c, index] = subtitle_decoders[p->stream_index];
    if (!c) return;
    AVSubtitle sub{};
    int got = 0;
    if (avcodec_decode_subtitle2(c, &sub, &got, p) < 0 || !got) return;
    const AVRational tb = format->streams[p->stream_index]->time_base;
    SubtitleCue cue;
    // The times come from the packet and not from the decoded subtitle, since the container is
    // what sets when a cue shows.
    cue.start_ms = av_rescale_q(p->pts, tb, AVRational{1, 1000});
    cue.end_ms = cue.start_ms + av_rescale_q(p->duration, tb, AVRational{1, 1000});
    for (unsigned r = 0; r < sub.num_rects; ++r) {
      if (!sub.rects[r]->ass) continue;
      std::string ass = sub.rects[r]->ass;  // ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text
      std::size_t at = 0;
      // The text starts after the eighth comma and may hold commas itself:
      // "0,0,Default,,0,0,0,,Hi, you" gives "Hi, you".
      for (int k = 0; k < 8 && at != std::string::npos; ++k) at = ass.find(',', at) + 1;
      cue.text += ass.substr(at);
    }
    avsubtitle_free(&sub);
    // A cue is kept even when it has no text, so blank stretches of a track remain visible to the
    // caller.
    m.subtitles[index].cues.push_back(cue);
  };
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool failed = false;
  auto drain = [&](Decoder& d) {
    // One packet may yield no frame or several, so this reads until the decoder wants more input
    // or has ended.
    while (avcodec_receive_frame(d.codec, frame) == 0) {
      if (&d == &video) {
        m.shots.push_back(sample(frame, format->streams[d.stream]->time_base));
      } else {
        // The 64 spare values are 32 stereo frames, matching the capacity of nb_samples + 32
        // passed to the converter.
        std::vector<std::int16_t> out(static_cast<std::size_t>(frame->nb_samples) * 2 + 64);
        std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(out.data())};
        const int n = swr_convert(to_s16, planes, frame->nb_samples + 32,
                                  const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        if (n > 0) m.audio.insert(m.audio.end(), out.begin(), out.begin() + n * 2);
      }
    }
  };
  while (!failed && av_read_frame(format, packet) >= 0) {
    Decoder* d = packet->stream_index == video.stream ? &video
                 : packet->stream_index == audio.stream ? &audio : nullptr;
    if (d) {
      // Draining after each send makes room in the decoder, which may otherwise refuse the next
      // packet. A refused packet ends the reading loop.
      failed = avcodec_send_packet(d->codec, packet) < 0;
      drain(*d);
    } else if (subtitle_decoders.count(packet->stream_index)) {
      read_subtitle(packet);
    }
    av_packet_unref(packet);
  }
  for (Decoder* d : {&video, &audio}) {
    if (!d->codec) continue;
    // A null packet marks the end of the stream; without it, frames held back for reordering would
    // be lost.
    avcodec_send_packet(d->codec, nullptr);
    drain(*d);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  swr_free(&to_s16);
  for (auto& [stream, decoder] : subtitle_decoders) avcodec_free_context(&decoder.first);
  // After a failure the pictures and sound decoded so far stay in the result.
  m.ok = !failed;
  if (failed) m.error = "a packet did not decode";
  return m;
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  // Equal buffers would divide by zero below, hence the fixed value.
  if (sum == 0) return 99;
  // A difference of 1 in every byte gives a mean square of 1, so about 48.1 dB.
  return 10 * std::log10(255.0 * 255.0 / (sum / a.size()));
}
