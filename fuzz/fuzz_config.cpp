// QZ.CFG of any bytes: read as DOS text and taken as the sound settings
// the way start-up takes them.
#include "engine/sound/music.h"
#include "flow/common/startup.h"
#include "fuzz/fuzz_support.h"
#include "pc/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* name = input_file(data, size);
  FuzzPc pc;
  vpc::DosFile cfg;
  if (!cfg.open(name)) return 0;
  const SoundConfig c = parse_sound_config(cfg.read_text());
  if (c.cfg_music && music_init()) {
    set_music_volume(c.cfg_volume);
    music_fm = static_cast<std::uint16_t>(c.cfg_fm);
    music_off();
  }
  return 0;
}
