// --hash-log: one line per displayed frame (host/sinks/hash_log).
#include <CLI/CLI.hpp>

#include "host/session/option_checks.h"
#include "host/session/outputs/output_kind.h"
#include "host/sinks/hash_log.h"

namespace vpc {

namespace {

// The choice is looked up by its type, and this type is local to the file, so the three methods
// below share one value that no other kind can name.
struct HashLogChoice {
  std::string path;  // empty: none
};

class HashLogOutput final : public OutputKind {
 public:
  void add_options(CLI::App& app, OutputChoices& choices) const override {
    // The option writes straight into the stored choice, so `choices` must still be there when the
    // command line is parsed.
    one_run(path(app.add_option("--hash-log", choices.get<HashLogChoice>().path, "one line per displayed frame to FILE")))
        ->type_name("FILE")
        ->group("Outputs of one run");
  }
  std::vector<OutputPath> paths(const PortOptions& o) const override {
    const std::string& path = o.outputs.get<HashLogChoice>().path;
    if (path.empty()) return {};
    return {{"--hash-log", path, false}};
  }
  std::optional<Refusal> make(RunOutputs& run) const override {
    const std::string& path = run.options.outputs.get<HashLogChoice>().path;
    // An empty path adds no sink and is still no refusal: the nullopt below means both "not asked
    // for" and "made".
    if (!path.empty()) run.add(std::make_unique<HashLog>(path, run.fails_the_run()));
    return std::nullopt;
  }
};

}  // namespace

const OutputKind& hash_log_output() {
  static const HashLogOutput kind;
  return kind;
}

}  // namespace vpc
