// Key scripts of any text (as --keys gives them), parsed and played on a
// machine for up to a minute of machine time.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "host/input/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto p = vpc::parse_key_script({reinterpret_cast<const char*>(data), size});
  if (!p) return 0;
  for (std::size_t i = 1; i < p->events.size(); ++i) {
    if (p->events[i].at < p->events[i - 1].at) std::abort();  // promised in time order
  }
  FuzzPc pc;
  pc.machine.mouse.installed = p->uses_mouse;
  vpc::KeyScript script(pc.machine, std::move(p->events));
  pc.machine.add_timed(&script);
  pc.run.run([&pc] {
    pc.run_for(60 * vpc::kSecond);
    return 0;
  });
  pc.machine.remove_timed(&script);
  return 0;
}
