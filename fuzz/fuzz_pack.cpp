// Resource packs and sprite files of any bytes.
#include "engine/resource/pack.h"
#include "engine/sprite/sprite_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* name = input_file(data, size);
  const int count = pack_count(name);
  // Tries one index below the entries and one past them; a count of 0 still asks for -1 and 0.
  for (int i = -1; i <= count; ++i) pack_load_entry(name, static_cast<std::int16_t>(i));
  if (BlockPtr whole = pack_load_file(name)) {
    for (int i = -1; i <= pack_mem_count(*whole); ++i) pack_mem_entry(*whole, static_cast<std::int16_t>(i));
  }
  image_load(name);
  // The first byte doubles as the offset, 0 to 255; an empty input has none to read.
  image_load_at(name, size > 0 ? data[0] : 0);
  image_load_prefixed(name);
  return 0;
}
