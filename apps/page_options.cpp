// The page's vocabularies, made by the build from the programs' own
// options, so the page checks its parameters against what the session
// takes (web.sh writes this into build-web/qz-options.js):
//   page_options > qz-options.js
#include <cstdio>
#include <string>
#include <vector>

#include "apps/programs.h"
#include "host/session/option_checks.h"
#include "host/session/options.h"

namespace {

std::string js_list(const std::vector<std::string>& names) {
  std::string out = "[";
  for (const std::string& n : names) out += (out.size() > 1 ? ", '" : "'") + n + "'";
  return out + "]";
}

}  // namespace

int main() {
  CLI::App app;
  vpc::PortOptions o;
  vpc::add_options(app, o.run);
  vpc::add_options(app, o.sound);
  vpc::add_options(app, o.edition);
  const std::vector<std::string> programs = {kIntroProgram.name, kEndingProgram.name};
  const auto choices = [&app](const char* option) { return vpc::choices_of(app.get_option(option)); };
  for (const char* option : {"--clock", "--opl", "--language"}) {
    if (choices(option).empty()) {
      std::fprintf(stderr, "page_options: %s has no list of choices\n", option);
      return 1;
    }
  }
  std::printf(
      "'use strict';\n"
      "// Made by the build (apps/page_options.cpp) from the programs' options.\n"
      "const qzOptions = {\n"
      "  program: %s,\n"
      "  clock: %s,\n"
      "  opl: %s,\n"
      "  language: %s,\n"
      "};\n",
      js_list(programs).c_str(), js_list(choices("--clock")).c_str(), js_list(choices("--opl")).c_str(),
      js_list(choices("--language")).c_str());
  return 0;
}
