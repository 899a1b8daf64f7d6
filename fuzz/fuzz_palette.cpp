// QZ.PAL and a PCX file's palette of any bytes, uploaded to the DAC and
// read back.
#include "engine/video/palette.h"
#include "engine/video/pcx.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* name = input_file(data, size);
  FuzzPc pc;
  load_palette(name);
  Palette back;
  get_palette(back);
  if (auto pcx = read_pcx_palette(name)) {
    for (auto& c : *pcx) c >>= 2;
    set_palette(*pcx);
  }
  return 0;
}
