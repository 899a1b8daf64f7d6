#include "host/session/outputs/frames_output.h"

#include <CLI/CLI.hpp>

#include "host/session/option_checks.h"
#include "host/session/outputs/output_kind.h"
#include "host/sinks/png_frames.h"
#include "host/util/paths.h"
#include "host/util/port_files.h"
#include "pc/machine.h"

namespace vpc {

namespace {

// A name the frames sink writes: frame-NNNNNN.png, or its .part while it
// is being written.
bool frame_file_name(std::string name) {
  const std::string part = ".part";
  if (name.size() > part.size() && name.compare(name.size() - part.size(), part.size(), part) == 0) {
    name.resize(name.size() - part.size());
  }
  const std::string head = "frame-", tail = ".png";
  if (name.size() < head.size() + 6 + tail.size() || name.rfind(head, 0) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  for (std::size_t i = head.size(); i < name.size() - tail.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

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
  // Another output in the frames folder under a frame's name would be
  // written over by the frames, or write over one.
  std::optional<Refusal> check(const PortOptions& o) const override {
    const FramesChoice& frames = o.outputs.get<FramesChoice>();
    const auto folder = frames.folder.empty() ? std::nullopt : file_identity(frames.folder);
    if (!folder) return std::nullopt;  // not there yet: no output's folder is it
    for (const OutputPath& out : run_outputs(o)) {
      const std::filesystem::path p = path_from_utf8(out.path);
      if (out.folder || !frame_file_name(utf8_from_path(p.filename()))) continue;
      if (file_identity(utf8_from_path(p.parent_path())) == folder) {
        return Refusal{std::string(out.option) + "=" + out.value_prefix + out.path +
                       " would write over a frame of --frames=" + frames.folder};
      }
    }
    return std::nullopt;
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
    auto frames = std::make_unique<PngFrames>(o.folder, o.every, &run.machine.mouse, run.fails_the_run());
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
