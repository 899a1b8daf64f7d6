/*
 * Hands the mixed samples to functions on the page's Module, and does nothing where the page has
 * not set them.
 */
#include "host/audio/web_audio_output.h"

#include <emscripten.h>

namespace vpc {

namespace {

// HEAP16 is indexed in two-byte samples: byte address 4096 is index 2048.
EM_JS(void, qz_page_sound, (const std::int16_t* samples, int count), {
  if (Module.qzSound) Module.qzSound(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, qz_page_sound_end, (), {
  if (Module.qzSoundEnd) Module.qzSoundEnd();
});

}  // namespace

void WebAudioOutput::play(const std::vector<std::int16_t>& stereo) {
  if (!stereo.empty()) qz_page_sound(stereo.data(), static_cast<int>(stereo.size()));
}

void WebAudioOutput::finish() { qz_page_sound_end(); }

}  // namespace vpc
