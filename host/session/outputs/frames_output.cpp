#include "host/session/outputs/frames_output.h"

#include <CLI/CLI.hpp>

#include "host/session/option_checks.h"
#include "host/session/outputs/output_kind.h"
#include "host/sinks/png_frames.h"
#include "host/util/paths.h"
#include "pc/machine.h"

namespace vpc {

namespace {

class FramesOutput final : public OutputKind {
 public:
  void add_options(CLI::App& app, OutputChoices& choices) const override {
    FramesChoice& o = choices.get<FramesChoice>();
    const char* group = "Outputs of one run";
    CLI::Option* folder =
        one_run(path(app.add_option("--frames", o.folder, "write the displayed frames as PNG files into DIR")))
            ->type_name("DIR")
            ->group(group);
    // Without the frames it chooses from it would do nothing, unseen.
    one_run(app.add_option("--frame-every", o.every, "with --frames: every Nth frame (0: each frame that changed)"))
        ->needs(folder)
        ->check(whole_number(0, 1000000000))
        ->capture_default_str()
        ->type_name("N")
        ->group(group);
  }
  std::vector<OutputPath> paths(const PortOptions& o) const override {
    const FramesChoice& frames = o.outputs.get<FramesChoice>();
    if (frames.folder.empty()) return {};
    return {{"--frames", frames.folder, true}};
  }
  // The folder is made now: whether it can be made is only known by making
  // it (as root, a folder under /proc passes every check). A run that
  // writes no frame into it takes it away again.
  std::optional<Refusal> make(RunOutputs& run) const override {
    const FramesChoice& o = run.options.outputs.get<FramesChoice>();
    if (o.folder.empty()) return std::nullopt;
    std::vector<std::string> made;
    if (auto problem = make_folder(o.folder, made)) return Refusal{"--frames: cannot make " + o.folder + ": " + *problem};
    if (auto problem = output_folder_problem(o.folder)) {
      remove_made_folders(made);
      return Refusal{"--frames: cannot write " + o.folder + ": " + *problem};
    }
    auto frames = std::make_unique<PngFrames>(o.folder, o.every, &run.machine.mouse, &run.machine);
    frames->take_away_if_empty(std::move(made));
    run.add(std::move(frames));
    return std::nullopt;
  }
};

}  // namespace

const OutputKind& frames_output() {
  static const FramesOutput kind;
  return kind;
}

}  // namespace vpc
