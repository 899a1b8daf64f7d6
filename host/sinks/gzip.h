// gzip for the register log, with no name or time in any header: the same
// bytes in give the same file out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vpc {

// Whether this build compresses at all (the browser build has no zlib).
bool gzip_available();

// One gzip member made as its bytes come. After flush() everything so far
// can be read back from a file cut at that point.
class GzipStream {
 public:
  GzipStream();
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;
  // The compressed bytes for `in` appended to `out`; `flush` also ends on
  // a byte boundary with all of `in` in them, `last` ends the member.
  // False when it cannot be done.
  bool add(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out, bool flush, bool last);

 private:
  struct State;
  std::unique_ptr<State> z_;
};

// A member holding `in` stored as it is: its size depends only on the size
// of `in`, so it can be written over with other bytes of that size. Empty
// when it cannot be made.
std::vector<std::uint8_t> gzip_stored(const std::vector<std::uint8_t>& in);

}  // namespace vpc
