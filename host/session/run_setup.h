// What every host does between its options and its machine: the key
// script read and parsed, then the move to the data folder (paths the
// user typed were made absolute before).
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "host/input/key_script.h"
#include "host/session/options.h"

namespace vpc {

// Nothing, after one line through `say`, when one of them fails: the run
// then ends as a usage error.
std::optional<ScriptParse> prepare_run(const PortOptions& options, const std::function<void(const std::string&)>& say);

}  // namespace vpc
