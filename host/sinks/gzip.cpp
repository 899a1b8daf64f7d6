#include "host/sinks/gzip.h"

// The browser build has no zlib: there the stand-ins below say so, and
// the register log's check refuses a .vgz before the run.
#if __has_include(<zlib.h>)
#include <zlib.h>
#define QZ_HAVE_ZLIB 1
#endif

namespace vpc {

#ifdef QZ_HAVE_ZLIB

namespace {

constexpr int kGzipWindow = 15 + 16;  // a gzip header and trailer around the deflate stream

// The whole of `in` through `z` into `out`, with `mode` at the end.
bool run_deflate(z_stream& z, const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out, int mode) {
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(n);
  std::uint8_t chunk[16384];
  for (;;) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    const int r = deflate(&z, mode);
    if (r == Z_STREAM_ERROR) return false;
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    if (r == Z_STREAM_END) return true;
    if (z.avail_out != 0 && z.avail_in == 0) return mode != Z_FINISH || r == Z_STREAM_END;
  }
}

}  // namespace

bool gzip_available() { return true; }

struct GzipStream::State {
  z_stream z{};
  bool ok = false;
};

GzipStream::GzipStream() : z_(std::make_unique<State>()) {
  z_->ok = deflateInit2(&z_->z, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

GzipStream::~GzipStream() {
  if (z_->ok) deflateEnd(&z_->z);
}

bool GzipStream::add(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out, bool flush, bool last) {
  if (!z_->ok) return false;
  return run_deflate(z_->z, in, n, out, last ? Z_FINISH : flush ? Z_SYNC_FLUSH : Z_NO_FLUSH);
}

std::vector<std::uint8_t> gzip_stored(const std::vector<std::uint8_t>& in) {
  z_stream z{};
  if (deflateInit2(&z, Z_NO_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::vector<std::uint8_t> out;
  if (!run_deflate(z, in.data(), in.size(), out, Z_FINISH)) out.clear();
  deflateEnd(&z);
  return out;
}

#else

bool gzip_available() { return false; }

struct GzipStream::State {};
GzipStream::GzipStream() = default;
GzipStream::~GzipStream() = default;
bool GzipStream::add(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&, bool, bool) { return false; }

std::vector<std::uint8_t> gzip_stored(const std::vector<std::uint8_t>&) { return {}; }

#endif

}  // namespace vpc
