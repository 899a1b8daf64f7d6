// The configuration file: one setting a line, NAME=VALUE as an option of
// the command line without its "--"; "#" or ";" begins a comment line; a
// value may stand in double quotes; an empty value is the default.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/util/problem.h"

namespace vpc {

// NAME=VALUE, as a line of the file gives them.
struct ConfigPair {
  std::string name, value;
};

// A line that holds a setting, or what is wrong with it.
struct ConfigEntry {
  int line = 0;
  Result<ConfigPair> setting;
};

// The lines that are neither blank nor comments, in their order.
struct ConfigText {
  std::vector<ConfigEntry> entries;
};

ConfigText parse_config_text(const std::string& text);

// The file's text, or why it cannot be read.
Result<std::string> read_config_file(const std::string& path);

struct ConfigSetting {
  std::string description, name, value;
};

// Writes `settings` to `path` under a heading, in a folder that is there;
// nothing, or why it could not.
Problem write_config_file(const std::string& path, const std::vector<ConfigSetting>& settings);

}  // namespace vpc
