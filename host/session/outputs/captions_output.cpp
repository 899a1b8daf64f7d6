// The captions (host/sinks/captions): a file with --captions, a
// recording's subtitle streams, and in a window its subtitles. Their
// options are the captions group's, which the window and the page read
// too.
#include "host/session/outputs/output_kind.h"
#include "host/sinks/captions/captions.h"
#include "pc/machine.h"

namespace vpc {

namespace {

class CaptionsOutput final : public OutputKind {
 public:
  std::vector<OutputPath> paths(const PortOptions& o) const override {
    if (o.captions.file.empty()) return {};
    return {{"--captions", o.captions.file, false}};
  }
  // Made when asked for, and where a window is, whose key shows them;
  // before the recording, which it feeds.
  std::optional<Refusal> make(RunOutputs& run) const override {
    PortOptions& o = run.options;
    if (!o.captions.on() && o.video.video != VideoChoice::window) return std::nullopt;
    Machine& machine = run.machine;
    std::string error;
    auto captions = Captions::make(o.captions, [&machine](const std::string& why) { machine.fail(why); }, error);
    if (!captions) return Refusal{error, 1};
    const Captions* shown = captions.get();
    o.video.window.subtitles = o.captions.subtitles;
    o.video.window.captions = [shown] { return shown->showing(); };
    run.add(std::move(captions));
    return std::nullopt;
  }
};

}  // namespace

const OutputKind& captions_output() {
  static const CaptionsOutput kind;
  return kind;
}

}  // namespace vpc
