/*
 * Reads and parses the key script, then changes to the data folder, stopping at the first failure.
 */
#include "host/session/run_setup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vpc {

std::optional<ScriptParse> prepare_run(const PortOptions& o, const std::function<void(const std::string&)>& say) {
  std::string error;
  const auto text = read_key_script(o.keys, error);
  if (!text) {
    say(error);
    return std::nullopt;
  }
  ScriptParse script = parse_key_script(*text);
  if (!script.error.empty()) {
    say(script.error);
    return std::nullopt;
  }
  // Done last, so a script that fails leaves the working directory unchanged; so does an empty
  // data folder option.
  if (!o.data_dir.empty() && ::chdir(o.data_dir.c_str()) != 0) {
    say("cannot change to the data folder " + o.data_dir + ": " + std::strerror(errno));
    return std::nullopt;
  }
  return script;
}

}  // namespace vpc
