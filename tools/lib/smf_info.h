// A plain reading of a Standard MIDI File for the tools: what it holds,
// independent of the engine's sequencer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

struct SmfInfo {
  bool ok = false;
  std::string error;
  int format = 0, tracks = 0, division = 0;
  std::vector<std::uint32_t> tempos;  // microseconds per quarter, in file order
  int note_ons = 0, events = 0, timbres = 0, mode_changes = 0, bend_ranges = 0;
  std::uint32_t length_ticks = 0;
  double seconds = 0;  // with the tempo changes, as a sequencer would play it
};

SmfInfo read_smf_info(const std::vector<std::uint8_t>& song);

}  // namespace qz
