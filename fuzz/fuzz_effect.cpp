// Speaker effect files of any bytes, played on the clock tick through the
// PIT and the speaker into the mixer.
#include "host/session/output_host.h"
#include "engine/sound/speaker_effects.h"
#include "engine/sound/timer.h"
#include "fuzz/fuzz_support.h"
#include "pc/sound/mixer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* name = input_file(data, size);
  NullAudio out;
  vpc::OutputHost audio_host(nullptr, &out);
  FuzzPc pc(&audio_host);
  pc.machine.install_sound(std::make_unique<vpc::SoundMixer>(vpc::OplKind::none, out.rate()));
  clock_install();
  effects_enabled = 1;
  if (effect_play_file(name)) {
    for (int i = 0; i < 40 && effect_active; ++i) pc.run_for(50 * vpc::kMillisecond);
  }
  clock_remove();
  pc.machine.pump_audio();
  return 0;
}
