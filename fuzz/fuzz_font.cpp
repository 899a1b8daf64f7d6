// QZ.FNT of any bytes, with ASCII and Hangul drawn from it in every style.
#include "engine/text/font.h"
#include "engine/text/glyph.h"
#include "engine/text/text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto x = in.ConsumeIntegral<std::int16_t>(), y = in.ConsumeIntegral<std::int16_t>();
  const auto colour = in.ConsumeIntegral<std::uint8_t>();
  const auto style = in.ConsumeIntegral<std::uint16_t>();
  const char* name = input_file(in.ConsumeRemainingBytes<std::uint8_t>());
  FuzzPc pc;
  row_delay_ms = 0;
  type_outline_delay_ms = 0;
  font_alloc();
  font_load(name);
  // "Tolvane 한글" in Johab, and a lone lead byte at the end.
  const char text[] = "Tolvane \xD0\x65\xB4\x61 \x88";
  text_draw(x, y, text, colour, style);
  text_draw_shaded(x, y, text, colour);
  text_type(x, y, text, colour, style);
  text_draw_ascii(x, y, text, colour, style);
  font_free();
  return 0;
}
