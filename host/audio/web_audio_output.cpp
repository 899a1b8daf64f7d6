#include "host/audio/web_audio_output.h"

#include <emscripten.h>

#include "host/util/port_clock.h"
#include "pc/machine.h"

namespace vpc {

namespace {

// `ahead`: how many milliseconds before its time on the wall clock the
// block is made (a machine that ran ahead while nothing sounded), so the
// page can start the sound at its time. The page answers whether nothing
// hears it: its sound is suspended, as nothing has sounded for a while.
EM_JS(int, qz_page_sound, (const std::int16_t* samples, int count, double ahead), {
  return Module.qzSound ? Module.qzSound(HEAP16.subarray(samples >> 1, (samples >> 1) + count), ahead) : 0;
});
EM_JS(void, qz_page_sound_end, (), {
  if (Module.qzSoundEnd) Module.qzSoundEnd();
});

}  // namespace

void WebAudioOutput::play(const std::vector<std::int16_t>& stereo) {
  if (stereo.empty()) return;
  const Time ahead = machine_.wall_time_of(machine_.now()) - host_now();
  const bool unheard = qz_page_sound(stereo.data(), static_cast<int>(stereo.size()), static_cast<double>(ahead) / kMillisecond);
  // The chip need not make silence nobody hears: it rests until the
  // program plays on it again.
  if (unheard) machine_.rest_sound();
}

void WebAudioOutput::finish() { qz_page_sound_end(); }

}  // namespace vpc
