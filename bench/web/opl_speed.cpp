// The page's measure of an OPL emulator's speed: seconds of sound rendered
// per second of wall time, all nine melodic channels sounding.
#include <emscripten.h>

#include <vector>

#include "pc/sound/mixer.h"
#include "pc/sound/opl_emulator.h"

// Keys nine two-operator voices through register writes, renders the requested length in 512-frame
// blocks over one reused buffer, and divides sound time by elapsed time, so 10 s rendered in 2000
// ms gives 5; a missing emulator, a length of zero or less, or an unmoved clock gives 0.
extern "C" EMSCRIPTEN_KEEPALIVE double qz_opl_real_time_factor(int kind, double seconds) {
  auto opl = vpc::make_opl_emulator(static_cast<vpc::OplKind>(kind), vpc::SoundMixer::kRate);
  if (!opl || seconds <= 0) return 0;
  opl->write(0x01, 0x20);
  for (int ch = 0; ch < 9; ++ch) {
    // Operators sit in groups eight registers apart: channel 4 gives 1 + 8 = 9, so its pair is at
    // 0x29 and 0x2C.
    const int op = ch % 3 + (ch / 3) * 8;
    opl->write(0x20 + op, 0x01);
    opl->write(0x23 + op, 0x01);
    opl->write(0x40 + op, 0x10);
    opl->write(0x43 + op, 0x00);
    opl->write(0x60 + op, 0xF4);
    opl->write(0x63 + op, 0xF4);
    opl->write(0x80 + op, 0x77);
    opl->write(0x83 + op, 0x77);
    opl->write(0xA0 + ch, 0x41 + 16 * ch);
    opl->write(0xB0 + ch, 0x32);
  }
  constexpr int kBlock = 512;
  std::vector<std::int16_t> out(2 * kBlock);
  const long total = static_cast<long>(seconds * vpc::SoundMixer::kRate);
  const double start = emscripten_get_now();
  for (long done = 0; done < total; done += kBlock) opl->render(out.data(), kBlock);
  const double elapsed_ms = emscripten_get_now() - start;
  return elapsed_ms > 0 ? seconds * 1000 / elapsed_ms : 0;
}
