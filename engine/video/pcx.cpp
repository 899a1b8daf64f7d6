#include "engine/video/pcx.h"

#include <algorithm>
#include <vector>

#include "pc/dos/dos.h"

namespace {

struct PcxSize {
  std::uint16_t width, height;          // from the header
  std::uint16_t capped_w, capped_h;     // at most 320 x 200
};

PcxSize pcx_size(const std::uint8_t* h) {
  auto word = [h](int o) { return static_cast<std::uint16_t>(h[o] | (h[o + 1] << 8)); };
  PcxSize s;
  s.width = static_cast<std::uint16_t>(word(8) - word(4) + 1);
  s.height = static_cast<std::uint16_t>(word(10) - word(6) + 1);
  s.capped_w = std::min<std::uint16_t>(s.width, 320);
  s.capped_h = std::min<std::uint16_t>(s.height, 200);
  return s;
}

// The file's bytes after the header; past the end every byte is 255.
class PcxReader {
 public:
  explicit PcxReader(vpc::DosFile& f) : file_(f) {}
  std::uint8_t next() {
    if (pos_ == len_) {
      if (at_end_) return 255;  // no more reads: a long run past the end is cheap
      len_ = file_.read(buf_, sizeof buf_);
      pos_ = 0;
      if (len_ == 0) {
        at_end_ = true;
        return 255;
      }
    }
    return buf_[pos_++];
  }

 private:
  vpc::DosFile& file_;
  std::uint8_t buf_[4096];
  std::size_t pos_ = 0, len_ = 0;
  bool at_end_ = false;
};

// Walks `rows` rows of `row_length` pixels, calling put(column, row, value)
// for each pixel inside its row; run pixels past a row's end are dropped.
template <typename Put>
void decode_rows(PcxReader& in, int row_length, int rows, Put put) {
  if (row_length <= 0) return;
  int col = 0, row = 0;
  while (row < rows) {
    std::uint8_t b = in.next();
    int count = 1;
    if ((b & 0xC0) == 0xC0) {
      count = b & 0x3F;
      b = in.next();
    }
    for (int i = 0; i < count && col < row_length; ++i) put(col++, row, b);
    if (col >= row_length) {
      col = 0;
      ++row;
    }
  }
}

bool open_with_header(vpc::DosFile& f, const char* name, std::uint8_t* header) {
  return f.open(name) && f.read(header, kPcxHeaderBytes) == kPcxHeaderBytes;
}

}  // namespace

ImagePtr load_pcx(const char* name) {
  vpc::DosFile f;
  std::uint8_t header[kPcxHeaderBytes];
  if (!open_with_header(f, name, header)) return nullptr;
  const PcxSize s = pcx_size(header);
  ImagePtr img = image_new(s.capped_w, s.capped_h);
  std::uint8_t* px = image_pixels(*img);
  PcxReader in(f);
  const int w = s.capped_w;
  decode_rows(in, w, s.capped_h, [px, w](int c, int r, std::uint8_t v) { px[r * w + c] = v; });
  return img;
}

void decode_pcx_into(std::uint8_t* image, std::size_t size, std::int16_t x, std::int16_t y, const char* name) {
  vpc::DosFile f;
  std::uint8_t header[kPcxHeaderBytes];
  if (!image || size < kImageHeaderBytes || !open_with_header(f, name, header)) return;
  const PcxSize s = pcx_size(header);
  image[0] = static_cast<std::uint8_t>(s.capped_w);
  image[1] = static_cast<std::uint8_t>(s.capped_w >> 8);
  image[2] = static_cast<std::uint8_t>(s.capped_h);
  image[3] = static_cast<std::uint8_t>(s.capped_h >> 8);
  const std::size_t row_length = s.capped_w;
  // Rows below the screen cannot show: the walk may stop above them.
  const int rows = std::clamp(200 - int{y}, 0, int{s.height});
  PcxReader in(f);
  decode_rows(in, s.width, rows, [&](int c, int r, std::uint8_t v) {
    const auto dx = static_cast<std::uint16_t>(x + c), dy = static_cast<std::uint16_t>(y + r);
    if (dx >= 320 || dy >= 200) return;
    // A narrow picture placed off its own width lands in the next row, as
    // the row length says; past the buffer's end it lands nowhere.
    const std::size_t at = kImageHeaderBytes + dy * row_length + dx;
    if (at < size) image[at] = v;
  });
}

std::unique_ptr<Palette> read_pcx_palette(const char* name) {
  vpc::DosFile f;
  if (!f.open(name)) return nullptr;
  auto pal = std::make_unique<Palette>();
  const std::int64_t len = f.length();
  if (len > 768) f.seek(len - 768);
  f.read(pal->data(), pal->size());
  return pal;
}
