// Keys by name, as set-1 scan codes (extended keys come after an E0 byte).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vpc {

struct KeyInfo {
  const char* name;
  std::uint8_t code;  // make code
  bool extended;
};

const std::vector<KeyInfo>& key_names();
std::optional<KeyInfo> find_key(std::string_view name);  // also "0x1d", "e0:0x48"

std::vector<std::uint8_t> make_bytes(const KeyInfo& k);
std::vector<std::uint8_t> break_bytes(const KeyInfo& k);

// The typematic defaults: half a second before the first repeat, then
// 10.9 repeats a second.
constexpr std::int64_t kRepeatDelayNs = 500000000;
constexpr std::int64_t kRepeatPeriodNs = 91743119;

}  // namespace vpc
