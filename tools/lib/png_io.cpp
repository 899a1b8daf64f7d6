/*
 * Reads PNG files into tightly packed rows, as palette indices or as RGBA, and writes indexed
 * pictures back. Both readers go through one template, which holds the size limit, libpng's error
 * jump and the row pointers; each passes a setup step that picks the transforms and the bytes per
 * pixel that those must produce. Problems come back as text, and a picture that fails part way is
 * dropped by the reader that asked for it.
 */
#include "tools/lib/png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "host/util/file_io.h"
#include "host/util/port_files.h"

namespace qz {

namespace {
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
}

namespace {

// Opens a PNG and reads its header; checks its size against the limit
// before anything is allocated.
struct PngReader {
  File file{nullptr, std::fclose};
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Runs on each return from read_png, before the file member closes, so libpng's structures go
  // while the file is still open. Either pointer may still be null when an early check fails.
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

std::string too_large(const std::string& path, png_uint_32 w, png_uint_32 h, const PngLimit& limit) {
  return path + ": " + std::to_string(w) + " x " + std::to_string(h) + " is too large for " + limit.what +
         " (at most " + std::to_string(limit.max_width) + " x " + std::to_string(limit.max_height) + ", " +
         std::to_string(limit.max_pixels) + " pixels)";
}

// Reads the PNG at `path` into rows of `bytes_per_pixel`, with `setup`
// choosing libpng's transforms after the header (or saying why the file
// will not do); `out_pixels` gets the rows one after the other. Nothing,
// or why there is no picture.
template <typename Setup>
vpc::Problem read_png(const std::string& path, const PngLimit& limit, int bytes_per_pixel, Setup setup, int& width,
                      int& height, std::vector<std::uint8_t>& out_pixels) {
  PngReader r;
  r.file.reset(std::fopen(path.c_str(), "rb"));
  if (!r.file) return "cannot open " + path;
  // The size stands in the IHDR chunk, always first, at bytes 16-23: checked
  // there before libpng allocates anything for the rows.
  std::uint8_t head[24];
  // A file shorter than 24 bytes is refused here too, so the size fields below are always filled.
  if (std::fread(head, 1, sizeof head, r.file.get()) != sizeof head || png_sig_cmp(head, 0, 8) != 0) {
    return path + " is not a readable PNG file";
  }
  auto be32 = [&head](int at) {
    return (png_uint_32{head[at]} << 24) | (png_uint_32{head[at + 1]} << 16) | (png_uint_32{head[at + 2]} << 8) |
           head[at + 3];
  };
  // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the pixel
  // limit.
  if (be32(16) > static_cast<png_uint_32>(limit.max_width) || be32(20) > static_cast<png_uint_32>(limit.max_height) ||
      std::uint64_t{be32(16)} * be32(20) > limit.max_pixels) {
    return too_large(path, be32(16), be32(20), limit);
  }
  // libpng checks the signature itself, so it has to start from the first byte again.
  std::rewind(r.file.get());
  // libpng's own messages stay quiet; its error ends the read below.
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, [](png_structp png, png_const_charp) { png_longjmp(png, 1); },
                                 [](png_structp, png_const_charp) {});
  r.info = r.png ? png_create_info_struct(r.png) : nullptr;
  if (!r.info) return std::string("out of memory");
  std::vector<png_bytep> rows;
  // An error in the libpng calls below jumps back to here. The reader and the row table are
  // declared above this point, so the return still frees them.
  if (setjmp(png_jmpbuf(r.png))) return path + " is not a readable PNG file";
  png_init_io(r.png, r.file.get());
  png_read_info(r.png, r.info);
  const png_uint_32 w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
  // The first check took bytes at fixed places; this one holds the size libpng itself parsed,
  // which the buffer is made from, to the same limit.
  if (w > static_cast<png_uint_32>(limit.max_width) || h > static_cast<png_uint_32>(limit.max_height) ||
      std::size_t{w} * h > limit.max_pixels) {
    return too_large(path, w, h, limit);
  }
  // Transforms must be chosen after the header is read and before the update below, which settles
  // the row layout they give.
  if (auto problem = setup(r.png, r.info)) return problem;
  png_read_update_info(r.png, r.info);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  out_pixels.assign(std::size_t{w} * h * bytes_per_pixel, 0);
  rows.resize(h);
  // The pointers lead into out_pixels, which must not be resized after this. With 4 bytes per
  // pixel and a width of 320, row 2 starts at byte 2560.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = out_pixels.data() + std::size_t{y} * w * bytes_per_pixel;
  png_read_image(r.png, rows.data());
  // Reads on to the end of the file, so damage after the last row also refuses the picture.
  png_read_end(r.png, nullptr);
  return std::nullopt;
}

}  // namespace

vpc::Result<IndexedPicture> read_indexed_png(const std::string& path, const PngLimit& limit) {
  IndexedPicture out;
  auto setup = [&out, &path](png_structp png, png_infop info) -> vpc::Problem {
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) return path + " is not an indexed (palette) PNG";
    // Indices of 1, 2 or 4 bits are spread to one byte each, which the single byte per pixel asked
    // for below relies on.
    if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
    out.palette.fill(0);
    png_colorp colours = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &colours, &n)) {
      // Colours the file does not define stay black: a 16-colour PNG fills the first 48 bytes of
      // the palette.
      for (int i = 0; i < n && i < 256; ++i) {
        out.palette[i * 3] = colours[i].red;
        out.palette[i * 3 + 1] = colours[i].green;
        out.palette[i * 3 + 2] = colours[i].blue;
      }
    }
    return std::nullopt;
  };
  if (auto problem = read_png(path, limit, 1, setup, out.width, out.height, out.pixels)) return vpc::Failure{*problem};
  return out;
}

vpc::Result<RgbaPicture> read_rgba_png(const std::string& path, const PngLimit& limit) {
  RgbaPicture out;
  auto setup = [&out](png_structp png, png_infop info) -> vpc::Problem {
    const int type = png_get_color_type(png, info);
    // Taken from the file's own header, since the rows have a fourth byte whether or not the file
    // had transparency.
    out.has_alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);  // palette and small greys to 8-bit, tRNS to alpha
    png_set_strip_16(png);
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    return std::nullopt;
  };
  if (auto problem = read_png(path, limit, 4, setup, out.width, out.height, out.pixels)) return vpc::Failure{*problem};
  return out;
}

// The picture's pixels must hold width * height indices, row after row with no padding; the
// palette is written with all 256 entries, used or not.
vpc::Problem write_indexed_png(const std::string& path, const IndexedPicture& picture) {
  const auto opened = vpc::open_output_file(path);
  if (!opened) return opened.why();
  File f(*opened, std::fclose);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Errors in the writing calls below land here as well; the file is closed by its owner on
  // return.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string("the write failed");
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (auto problem = vpc::flush_file(f.get())) return problem;
  // Ownership passes to close_file, so the file is not closed twice and a failure to close is
  // still reported.
  return vpc::close_file(f.release());
}

}  // namespace qz
