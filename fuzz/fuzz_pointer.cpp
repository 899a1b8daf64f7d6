// The mouse pointer's shape file of any bytes, given to the DOS mouse
// driver and drawn by it over a frame at any hot spot and position.
#include "engine/input/mouse.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto hot_x = in.ConsumeIntegral<std::int16_t>(), hot_y = in.ConsumeIntegral<std::int16_t>();
  const auto x = in.ConsumeIntegral<std::int16_t>(), y = in.ConsumeIntegral<std::int16_t>();
  const char* name = input_file(in.ConsumeRemainingBytes<std::uint8_t>());
  FuzzPc pc;
  pc.machine.mouse.installed = true;
  if (!mouse_init()) return 0;
  mouse_load_cursor_shape(name, hot_x, hot_y);
  mouse_show_cursor();
  pc.machine.mouse.host_move(x, y);
  std::vector<std::uint32_t> frame(kPageBytes);
  pc.machine.mouse.draw_cursor(frame.data());
  return 0;
}
