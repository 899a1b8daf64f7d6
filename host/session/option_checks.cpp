/*
 * Checks and rewrites option values while CLI11 parses them, and rewords CLI11's errors for the
 * user. A validator returns an empty string to accept a value, or a message quoting it to refuse
 * it; lasting and path hang such functions on an option and hand it back, so calls chain. one_of
 * writes its names into the validator's own name, from which choices_of reads them back.
 * plain_error turns what a failed parse throws into one line, and HelpFormatter lays out type
 * names and defaults for --help.
 */
#include "host/session/option_checks.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/sinks/record_options.h"
#include "host/util/paths.h"

namespace vpc {

namespace {

// Lets only a sign and digits through, and with `fraction` also a point and an exponent, because
// strtol and strtod take more: leading blanks, and for strtod also "nan", "inf" and "0x10". It
// looks at the characters, not their order: "1-2" passes here with `fraction` and is refused by
// the caller, as strtod stops at the minus.
bool plain_decimal(const std::string& s, bool fraction) {
  if (s.empty()) return false;
  std::size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (!(std::isdigit(static_cast<unsigned char>(c)) ||
          (fraction && (c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')))) {
      return false;
    }
  }
  return true;
}

// Validators keep quiet in --help: each option's type name says what it takes.
CLI::Validator check(std::function<std::string(std::string&)> f) { return CLI::Validator(std::move(f), ""); }

}  // namespace

CLI::Option* lasting(CLI::Option* opt) {
  // A flag takes no value (its expected maximum is 0), so there is no text to check.
  if (opt->get_expected_max() != 0) opt->check(one_line_text());
  return opt->configurable(true);
}

CLI::Option* path(CLI::Option* opt, std::string prefix) {
  return opt->transform(CLI::Validator(
      [prefix](std::string& s) -> std::string {
        // With the prefix "wav:", "wav:a.wav" becomes "wav:" and the absolute path of a.wav, while
        // "sdl" stays as it is. The size test leaves a bare prefix, or an empty value when there
        // is no prefix, unchanged.
        if (s.size() > prefix.size() && s.compare(0, prefix.size(), prefix) == 0) {
          s = prefix + absolute_path(s.substr(prefix.size()));
        }
        return {};
      },
      ""));
}

namespace {
// The name a choice's validator goes by: the names themselves, so that
// what reads the options (the page's vocabularies) has them from here.
constexpr const char* kChoicesPrefix = "one of:";
}  // namespace

CLI::Validator one_of(std::vector<std::string> names, bool may_be_empty) {
  // For a, b and c, `list` becomes "a, b or c" for the message and `joined` "a|b|c" for
  // choices_of, so no name may contain a bar.
  std::string list, joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    joined += (i == 0 ? "" : "|") + names[i];
  }
  return check([names, list, may_be_empty](std::string& s) -> std::string {
           if (may_be_empty && s.empty()) return {};
           for (const std::string& n : names) {
             if (s == n) return {};
           }
           return "must be " + list + ", not '" + s + "'";
         })
      .name(kChoicesPrefix + joined);
}

std::vector<std::string> choices_of(CLI::Option* opt) {
  for (int i = 0;; ++i) {
    const CLI::Validator* v = nullptr;
    // Asking past the last validator throws, and that is how the loop ends for an option without
    // one_of.
    try {
      v = opt->get_validator(i);
    } catch (const CLI::OptionNotFound&) {
      return {};
    }
    const std::string& name = v->get_name();
    if (name.rfind(kChoicesPrefix, 0) != 0) continue;
    std::vector<std::string> names;
    std::size_t from = std::char_traits<char>::length(kChoicesPrefix);
    for (std::size_t bar; (bar = name.find('|', from)) != std::string::npos; from = bar + 1) {
      names.push_back(name.substr(from, bar - from));
    }
    names.push_back(name.substr(from));
    return names;
  }
}

CLI::Validator whole_number(long lo, long hi) {
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  return check([lo, hi, range](std::string& s) -> std::string {
    char* end = nullptr;
    errno = 0;
    // `end` stays null when the text is no plain decimal, so the test below refuses it; errno
    // catches a number too large for long, which strtol would clamp.
    const long v = plain_decimal(s, false) ? std::strtol(s.c_str(), &end, 10) : 0;
    if (!end || *end || errno || v < lo || v > hi) return "must be a whole number from " + range + ", not '" + s + "'";
    return {};
  });
}

CLI::Validator seconds() {
  return check([](std::string& s) -> std::string {
    if (s.empty()) return {};
    char* end = nullptr;
    const double v = plain_decimal(s, true) ? std::strtod(s.c_str(), &end) : NAN;
    // The bound in the message is written out by hand, so it has to change along with kMaxSeconds.
    if (!end || *end || !std::isfinite(v) || v <= 0 || v > kMaxSeconds) {
      return "must be a number of seconds above 0 and at most 1000000, not '" + s + "'";
    }
    return {};
  });
}

CLI::Validator audio_choice() {
  return check([](std::string& s) -> std::string {
    if (s.empty() || s == "sdl" || s == "none" || (s.rfind("wav:", 0) == 0 && s.size() > 4)) return {};
    return "must be sdl, wav:FILE or none, not '" + s + "'";
  });
}

CLI::Validator picture_size() {
  return check([](std::string& s) -> std::string {
    int w = 0, h = 0;
    char end = 0;
    if (s == "native") return {};
    // The count must be exactly 2: a third item means text after the height, so "640x480p" is
    // refused.
    if (std::sscanf(s.c_str(), "%dx%d%c", &w, &h, &end) != 2 || !record_size_fits(w, h)) {
      return "must be native or WxH, even, from 320x200 to " + std::to_string(kRecordMaxWidth) + "x" +
             std::to_string(kRecordMaxHeight) + ", not '" + s + "'";
    }
    return {};
  });
}

CLI::Validator one_line_text() {
  return check([](std::string& s) -> std::string {
    for (const char c : s) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7f) {
        return "must be one line of text, without a newline, tab or other control character, not '" + s + "'";
      }
    }
    return {};
  });
}

std::string plain_error(const CLI::ParseError& e) {
  std::string what = e.what();
  const auto mentions = [&](const char* s) { return what.find(s) != std::string::npos; };
  if (mentions(" not expected: ")) {  // CLI11's ExtrasError, named after the app
    return "unknown option " + what.substr(what.find(": ") + 2);
  }
  if (e.get_name() == "ArgumentMismatch") {
    const std::string name = what.substr(0, what.find(':'));
    if (mentions("At Most")) return name + " is given more than once";
    return name + " needs a value";
  }
  if (e.get_name() == "ConversionError" && mentions("Could not convert: ")) {
    return what.substr(std::strlen("Could not convert: ")) + " is not a value it takes";
  }
  return what;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* opt) const {
  if (opt->get_expected_max() == 0 || opt->get_type_name().empty()) return "";
  return " " + opt->get_type_name();
}

std::string HelpFormatter::make_option_desc(const CLI::Option* opt) const {
  const std::string& d = opt->get_default_str();
  if (d.empty() || opt->get_expected_max() == 0) return opt->get_description();
  return opt->get_description() + " (default: " + d + ")";
}

}  // namespace vpc
