// Starts the engine's FM driver on a virtual PC with an FM card: what a
// program built on tolvane-dev needs to link and run.
#include <cstdio>
#include <memory>

#include "engine/sound/music.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"

int main() {
  vpc::Machine machine(vpc::ClockMode::virtual_time);
  vpc::Machine::set_current(&machine);
  machine.set_opl_card(true);
  machine.install_sound(std::make_unique<vpc::SoundMixer>(vpc::OplKind::nuked, 48000));
  std::printf("FM chip: %s\n", music_init() ? "found" : "none");
  music_off();
  vpc::Machine::set_current(nullptr);
}
