// Packs of any bytes read the way `qztool pack list` reads them: the
// header, each entry's position, its data and what it looks like.
#include "engine/resource/pack.h"
#include "fuzz/fuzz_support.h"
#include "tools/lib/pack_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* name = input_file(data, size);
  pack_file_length(name);
  pack_header_byte(name);
  const int count = pack_count(name);
  for (int i = 0; i < count; ++i) {
    pack_offset(name, static_cast<std::int16_t>(i));
    if (const BlockPtr entry = pack_load_entry(name, static_cast<std::int16_t>(i))) qz::describe_entry(*entry);
  }
  return 0;
}
