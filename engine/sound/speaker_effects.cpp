/*
 * Plays a 23-byte record as up to 20 tones on the PC speaker. effect_start keeps a pointer to the
 * record and arms the shared state; the clock interrupt then calls effect_step while effect_active
 * is set, alternating tone and gap. A separate loader returns whole files as blocks.
 */
#include "engine/sound/speaker_effects.h"

#include "engine/sound/speaker.h"
#include "pc/dos/dos.h"

std::uint8_t effects_enabled = 0;
std::uint16_t effect_active = 0;
std::uint16_t effect_countdown = 0;
std::uint16_t effect_index = 0;
std::uint16_t effect_tone_on = 0;
std::uint32_t effect_on_ticks = 0;
std::uint32_t effect_off_ticks = 0;
const EffectRecord* effect_data = nullptr;
EffectRecord effect_record = {};

void effects_load_state() {
  effects_enabled = 0;
  effect_active = effect_countdown = effect_index = effect_tone_on = 0;
  effect_on_ticks = effect_off_ticks = 0;
  effect_data = nullptr;
  effect_record = {};
}

namespace {
constexpr int kTones = 20;
// Rounds down: 100 ms gives 25 ticks, 3 ms gives 0, and the largest byte, 255, gives 65.
std::uint32_t ms_to_ticks(std::uint8_t ms) { return std::uint32_t{ms} * 256 / 1000; }
}  // namespace

// The record is not copied, so it must stay alive and unchanged until effect_active drops to 0.
std::uint16_t effect_start(const EffectRecord* record) {
  if (!effects_enabled || !record) return 0;
  effect_active = 0;  // the clock tick leaves a half-written state alone
  effect_data = record;
  effect_on_ticks = ms_to_ticks((*record)[21]);
  effect_off_ticks = ms_to_ticks((*record)[22]);
  effect_countdown = 0;
  effect_index = 0;
  effect_tone_on = 0;
  effect_active = 1;
  return 1;
}

void effect_step() {
  // A nonzero count n makes the phase last n + 1 ticks, since the tick that finds 0 does the
  // switching.
  if (effect_countdown != 0) {
    --effect_countdown;
    return;
  }
  // A phase of no length goes straight on to the next: a loop, so that a
  // record of zero lengths runs through in one tick on a flat stack.
  for (;;) {
    if (effect_tone_on) {
      speaker_off();
      effect_countdown = static_cast<std::uint16_t>(effect_off_ticks);
      effect_tone_on = 0;
      // The last tone ends the effect at once, without its gap.
      if (++effect_index == kTones) {
        effect_active = 0;
        return;
      }
      if (effect_countdown != 0) return;
    } else {
      const EffectRecord& r = *effect_data;
      // The product is at most 255 * 255 = 65025, so the cast loses nothing.
      speaker_tone(static_cast<std::uint16_t>(r[effect_index] * r[20]));
      effect_countdown = static_cast<std::uint16_t>(effect_on_ticks);
      effect_tone_on = 1;
      if (effect_countdown != 0) return;
    }
  }
}

bool effect_read(const char* name) {
  vpc::DosFile f;
  EffectRecord r;
  if (!f.open(name) || f.read(r.data(), r.size()) != r.size()) return false;
  effect_record = r;
  return true;
}

std::uint16_t effect_play_file(const char* name) {
  if (!effect_read(name)) return 0;
  return effect_start(&effect_record);
}

// An empty file gives null, like a missing one.
BlockPtr load_whole_file(const char* name) {
  vpc::DosFile f;
  if (!f.open(name)) return nullptr;
  const std::int64_t len = f.length();
  if (len <= 0 || len > 0x7FFFFFFF) return nullptr;
  auto block = std::make_unique<Block>(static_cast<std::size_t>(len));
  if (f.read(block->data(), block->size()) != block->size()) return nullptr;
  return block;
}
