// The OPL emulators of Debian's AdPlug library behind one small interface.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vpc {

enum class OplKind { nuked, mame, woody, ken, none };

// "nuked" (the default, the most exact), "mame", "woody", "ken", "none".
std::optional<OplKind> opl_kind_from_name(std::string_view name);
const char* opl_kind_name(OplKind kind);

class OplEmulator {
 public:
  virtual ~OplEmulator() = default;
  virtual void write(std::uint8_t reg, std::uint8_t value) = 0;
  // `frames` stereo frames, interleaved left and right.
  virtual void render(std::int16_t* out, int frames) = 0;
};

// The gain that brings an emulator's output to the port's music level:
// the emulators differ in loudness, and every choice should sound as
// loud as Nuked does.
double opl_output_gain(OplKind kind);

// Nothing for OplKind::none.
std::unique_ptr<OplEmulator> make_opl_emulator(OplKind kind, int rate);

}  // namespace vpc
