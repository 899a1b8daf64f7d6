#include "host/video/frame.h"

#ifndef __EMSCRIPTEN__
#include <png.h>  // the browser build has no libpng, and writes no PNG files
#endif

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/util/file_io.h"
#include "host/util/port_files.h"

namespace vpc {

void convert_frame(const Vga& vga, std::uint32_t* out) {
  std::array<std::uint32_t, 256> lut;
  for (int i = 0; i < 256; ++i) {
    // Repeating the top two bits at the bottom spans the full range: 63 becomes 255 and 32 becomes
    // 130, where a plain shift would stop at 252.
    auto widen = [](std::uint32_t v) { return (v << 2) | (v >> 4); };
    lut[i] = 0xFF000000u | widen(vga.dac[i * 3]) << 16 | widen(vga.dac[i * 3 + 1]) << 8 | widen(vga.dac[i * 3 + 2]);
  }
  const std::uint8_t* src = vga.window.data();
  for (int i = 0; i < kScreenPixels; ++i) out[i] = lut[src[i]];
}

void scale_nearest(const std::uint32_t* in, int w, int h, std::uint32_t* out, int out_w, int out_h, int out_stride) {
  std::vector<int> column(static_cast<std::size_t>(out_w));
  // Source columns are worked out once for all rows, in 64 bits so that x * w cannot overflow.
  for (int x = 0; x < out_w; ++x) column[x] = static_cast<int>(static_cast<std::int64_t>(x) * w / out_w);
  int last = -1;
  for (int y = 0; y < out_h; ++y) {
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * out_stride;
    const int from = static_cast<int>(static_cast<std::int64_t>(y) * h / out_h);
    if (from == last) {
      std::memcpy(row, row - out_stride, static_cast<std::size_t>(out_w) * 4);
      continue;
    }
    const std::uint32_t* src = in + static_cast<std::ptrdiff_t>(from) * w;
    for (int x = 0; x < out_w; ++x) row[x] = src[column[x]];
    last = from;
  }
}

// The text screen's cells in text mode; the pixels and the palette in
// graphics mode.
std::uint64_t frame_hash(const Vga& vga) {
  // FNV-1a over 64-bit words: plenty for telling frames apart.
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      h = (h ^ w) * 0x100000001b3ull;
    }
  };
  if (vga.mode != VideoMode::graphics) {
    mix(vga.text.data(), vga.text.size());
  } else {
    mix(vga.window.data(), kScreenPixels);
    mix(vga.dac.data(), vga.dac.size());
  }
  return h ^ (h >> 29);
}

#ifdef __EMSCRIPTEN__
Problem write_png(const std::string&, const std::uint32_t*, int, int) {
  return std::string("this build writes no PNG files");
}
#else
namespace {

// libpng's errors in our words: its message, or the system's reason for a
// write that failed; nothing printed by libpng itself.
struct PngWrite {
  std::FILE* file;
  Problem why;  // the first
};

[[noreturn]] void png_failed(png_structp png, png_const_charp message) {
  auto* w = static_cast<PngWrite*>(png_get_error_ptr(png));
  if (!w->why) w->why = message;
  png_longjmp(png, 1);
}

void png_quiet(png_structp, png_const_charp) {}

void png_put(png_structp png, png_bytep data, png_size_t n) {
  auto* w = static_cast<PngWrite*>(png_get_io_ptr(png));
  if (auto problem = write_bytes(w->file, data, n)) {
    w->why = std::move(problem);
    png_error(png, "write");
  }
}

void png_flush_file(png_structp png) {
  auto* w = static_cast<PngWrite*>(png_get_io_ptr(png));
  if (auto problem = flush_file(w->file)) {
    w->why = std::move(problem);
    png_error(png, "write");
  }
}

Problem write_png_to(PngWrite& out, const std::uint32_t* pixels, int w, int h) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, png_failed, png_quiet);
  if (!png) return std::string("out of memory");
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return out.why ? out.why : std::string("out of memory");
  }
  png_set_write_fn(png, &out, png_put, png_flush_file);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Frames come by the thousand: fast beats small (five times the speed
  // of the defaults for a tenth more bytes).
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[y * w + x];
      row[x * 3] = static_cast<std::uint8_t>(p >> 16);
      row[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<std::uint8_t>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::nullopt;
}

}  // namespace

// Written under a name of its own and then renamed: whatever stops the run
// (a kill, a power cut), a picture by the name is whole.
Problem write_png(const std::string& path, const std::uint32_t* pixels, int w, int h) {
  const std::string part = path + ".part";
  const auto file = open_output_file(part);
  if (!file) return file.why();
  PngWrite out{*file, {}};
  auto problem = write_png_to(out, pixels, w, h);
  if (!problem) problem = flush_file(out.file);
  if (auto closed = close_file(out.file); closed && !problem) problem = std::move(closed);
  std::error_code ec;
  if (!problem) std::filesystem::rename(path_from_utf8(part), path_from_utf8(path), ec);
  if (!problem && ec) problem = ec.message();
  if (problem) std::filesystem::remove(path_from_utf8(part), ec);  // no partial picture left
  return problem;
}
#endif

}  // namespace vpc
