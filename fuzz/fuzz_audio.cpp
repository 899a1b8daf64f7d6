// Songs of any bytes through the whole audio path on the virtual clock:
// the sequencer, the OPL driver, the AdLib card, one of the emulators (or
// the PC speaker) and the mixer, at any music volume.
#include "host/session/output_host.h"
#include "engine/sound/music.h"
#include "fuzz/fuzz_support.h"
#include "pc/sound/mixer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto kind = static_cast<vpc::OplKind>(in.ConsumeIntegralInRange(0, 4));
  const auto volume = in.ConsumeIntegral<std::int16_t>();
  const bool fm = in.ConsumeBool();
  const std::vector<std::uint8_t> bytes = in.ConsumeRemainingBytes<std::uint8_t>();
  NullAudio out;
  vpc::OutputHost audio_host(nullptr, &out);
  FuzzPc pc(&audio_host);
  pc.machine.set_opl_card(kind != vpc::OplKind::none);
  pc.machine.install_sound(std::make_unique<vpc::SoundMixer>(kind, out.rate()));
  music_init();  // no card: the speaker, unless the input asks for FM all the same
  set_music_volume(volume);
  music_fm = fm;
  if (start_song(std::make_unique<Block>(bytes), 1)) pc.run_for(200 * vpc::kMillisecond);
  stop_song();
  music_off();
  pc.machine.pump_audio();
  return 0;
}
