// What an option's value may be, as CLI11 validators whose messages name
// what the option takes, and CLI11's own errors in plain words.
#pragma once
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace vpc {

// A setting lasts: it may stand in the configuration file and is written
// by --write-config, so its value must fit on one line of it. An output or
// a choice of one run is not.
CLI::Option* lasting(CLI::Option* opt);
inline CLI::Option* one_run(CLI::Option* opt) { return opt->configurable(false); }
// A path as the user typed it (after `prefix`), made absolute from where
// they are: it means the same after --data moves the run, and in a
// written settings file.
CLI::Option* path(CLI::Option* opt, std::string prefix = "");

constexpr double kMaxSeconds = 1e6;  // about eleven and a half days of machine time

CLI::Validator one_of(std::vector<std::string> names, bool may_be_empty = false);
// The names an option's one_of allows, in their order; none for another option.
std::vector<std::string> choices_of(CLI::Option* opt);
CLI::Validator whole_number(long lo, long hi);
// Seconds: a finite decimal number above 0; empty means "not set".
CLI::Validator seconds();
CLI::Validator audio_choice();
// WxH, even numbers a recording can have.
CLI::Validator picture_size();
// Text that fits on one line of the configuration file: no newline, nor
// another control character (a tab included) that the line would not keep.
CLI::Validator one_line_text();

// CLI11's words for an error, made into one plain line.
std::string plain_error(const CLI::ParseError& e);

// Help without defaults glued to the value: "--video window|headless"
// and "(default: window)" at the end of the description.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* opt) const override;
  std::string make_option_desc(const CLI::Option* opt) const override;
};

}  // namespace vpc
