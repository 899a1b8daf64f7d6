// The family of outputs, and what the session does with all of them at
// once: the paths named, the checks before the run, the sinks of a run.
#include "host/session/outputs/output_kind.h"

#include "host/session/output_host.h"
#include "host/session/outputs/output_overlap.h"
#include "host/util/paths.h"
#include "pc/machine.h"

namespace vpc {

const OutputKind& captions_output();
const OutputKind& frames_output();
const OutputKind& hash_log_output();
const OutputKind& opl_log_output();
const OutputKind& wav_output();
const OutputKind& recording_output();

// The captions come first: they feed a recording's subtitles as each
// refresh reaches them.
std::span<const OutputKind* const> output_family() {
  static const OutputKind* const kFamily[] = {
      &captions_output(), &frames_output(), &hash_log_output(), &opl_log_output(), &wav_output(), &recording_output(),
  };
  return kFamily;
}

std::vector<OutputPath> run_outputs(const PortOptions& o) {
  std::vector<OutputPath> named;
  for (const OutputKind* kind : output_family()) {
    for (OutputPath& out : kind->paths(o)) named.push_back(std::move(out));
  }
  return named;
}

std::optional<Refusal> refuse_outputs(const PortOptions& o, std::string_view data_files) {
  // Without a window there are no refreshes to log: the file would be
  // missing, unexplained.
  if (!o.video.window.present_log.empty() && o.video.video != VideoChoice::window) {
    return Refusal{"--present-log: a log of the window's refreshes needs the window (--video=window)"};
  }
  std::vector<OutputPath> outputs = run_outputs(o);
  // The window's screenshots are no sink, but a folder written all the same.
  if (!o.video.window.screenshot_dir.empty()) outputs.push_back({"--screenshots", o.video.window.screenshot_dir, true});
  // Nor is the window's log of its refreshes.
  if (!o.video.window.present_log.empty()) outputs.push_back({"--present-log", o.video.window.present_log, false});
  for (const OutputPath& out : outputs) {
    const auto problem = out.folder ? output_folder_problem(out.path) : output_file_problem(out.path, out.seeks);
    if (problem) return Refusal{std::string(out.option) + ": cannot write " + out.path + ": " + *problem};
  }
  const std::vector<RunInput> inputs = {
      {"the key script", o.keys.script.rfind('@', 0) == 0 ? o.keys.script.substr(1) : std::string()},
      {"the configuration file", o.run.config_file},
      {"the caption table", o.captions.table},
  };
  const std::string data_folder = o.run.data_dir.empty() ? absolute_path(".") : o.run.data_dir;
  if (auto problem = overlap_problem(outputs, inputs, data_folder, data_files)) return Refusal{*problem};
  for (const OutputKind* kind : output_family()) {
    if (auto refusal = kind->check(o)) return refusal;
  }
  return std::nullopt;
}

void RunOutputs::add(std::unique_ptr<Sink> sink) {
  host_.add_sink(sink.get());
  sinks_.push_back(std::move(sink));
}

OutputFailure RunOutputs::fails_the_run() const {
  Machine* m = &machine;
  return [m](const std::string& why) { m->fail(why); };
}

int RunOutputs::sound_rate() const {
  for (const auto& s : sinks_) {
    if (s->sound_rate() > 0) return s->sound_rate();
  }
  return 0;
}

void RunOutputs::last_frame(const Vga& vga, Time t) const {
  for (const auto& s : sinks_) {
    if (s->wants_last_frame()) s->frame(vga, t);
  }
}

}  // namespace vpc
