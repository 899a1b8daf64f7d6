// --opl-log: the FM card's register writes as a VGM file (host/sinks/vgm_log).
#include <CLI/CLI.hpp>

#include "host/session/option_checks.h"
#include "host/session/outputs/output_kind.h"
#include "host/sinks/vgm_log.h"

namespace vpc {

namespace {

struct OplLogChoice {
  std::string path;  // empty: none
};

class OplLogOutput final : public OutputKind {
 public:
  void add_options(CLI::App& app, OutputChoices& choices) const override {
    one_run(path(app.add_option("--opl-log", choices.get<OplLogChoice>().path,
                                "write every register write of the AdLib card to FILE.vgm (or FILE.vgz, gzip)")))
        ->type_name("FILE")
        ->group("Outputs of one run");
  }
  std::vector<OutputPath> paths(const PortOptions& o) const override {
    const std::string& path = o.outputs.get<OplLogChoice>().path;
    if (path.empty()) return {};
    // The false says a file, not a folder. The true is `seeks`, which refuse_outputs hands to
    // output_file_problem when it tests whether the path can be written.
    return {{"--opl-log", path, false, true}};
  }
  std::optional<Refusal> check(const PortOptions& o) const override {
    const std::string& path = o.outputs.get<OplLogChoice>().path;
    if (path.empty()) return std::nullopt;
    // Reached only once every named path has passed the write and overlap tests, so what is
    // refused here is what VgmLog itself finds wrong with the path. The option's name is put in
    // front because the problem goes to the user as it stands.
    if (auto problem = VgmLog::check(path)) return Refusal{"--opl-log: " + *problem};
    return std::nullopt;
  }
  std::optional<Refusal> make(RunOutputs& run) const override {
    const std::string& path = run.options.outputs.get<OplLogChoice>().path;
    if (path.empty()) return std::nullopt;
    // The path is not checked again, so check() must have passed before. From here on a failure of
    // the sink ends the run through fails_the_run().
    run.add(std::make_unique<VgmLog>(path, run.fails_the_run()));
    return std::nullopt;
  }
};

}  // namespace

const OutputKind& opl_log_output() {
  static const OplLogOutput kind;
  return kind;
}

}  // namespace vpc
