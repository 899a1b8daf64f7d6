// The small 8x8 font's file of any bytes, with text drawn from it.
#include "engine/text/line_input.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto x = in.ConsumeIntegral<std::int16_t>(), y = in.ConsumeIntegral<std::int16_t>();
  const auto colour = in.ConsumeIntegral<std::uint8_t>();
  const char* name = input_file(in.ConsumeRemainingBytes<std::uint8_t>());
  FuzzPc pc;
  small_font_load(name);
  small_text(x, y, "Tolvane 1 2 3 \x7f\x82", colour);
  for (int ch = 0; ch < 256; ch += 37) small_char(x, y, static_cast<std::uint8_t>(ch), colour);
  return 0;
}
