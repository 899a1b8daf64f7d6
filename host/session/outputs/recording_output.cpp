// --record: a video of the run (host/sinks/recording), with the captions'
// subtitle streams when captions are asked for.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "host/session/option_checks.h"
#include "host/session/outputs/output_kind.h"
#include "host/sinks/captions/captions.h"
#include "host/sinks/recording.h"

namespace vpc {

namespace {

class RecordingOutput final : public OutputKind {
 public:
  void add_options(CLI::App& app, OutputChoices& choices) const override {
    RecordOptions& o = choices.get<RecordOptions>();
    const char* group = "Recording";
    CLI::Option* file =
        one_run(path(app.add_option("--record", o.path,
                                    "record the run to a video file: FILE.mkv (lossless H.264 and FLAC), FILE.mp4 "
                                    "(H.264 and AAC) or FILE.webm (VP9 and Opus)")))
            ->type_name("FILE")
            ->group(group);
    // CLI11 runs the check before this function, so `v` is either "native" or a size that
    // picture_size() let through. The function keeps a reference to the stored options, which must
    // outlive the parsing.
    one_run(app.add_option_function<std::string>(
                "--record-size",
                [&o](const std::string& v) {
                  if (v == "native") {
                    o.width = kRecordSourceWidth;
                    o.height = kRecordSourceHeight;
                  } else {
                    // "640x480" sets width 640 and height 480. The count sscanf returns is not
                    // looked at, so this relies on the check to keep out text that would fill only
                    // one of the two.
                    std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height);
                  }
                },
                "with --record: the picture's size, shown at 4:3; native: the screen's own 320x200 pixels, each 5:6 "
                "wide"))
        ->needs(file)  // alone it would do nothing, unseen
        ->check(picture_size())
        ->default_str(std::to_string(o.width) + "x" + std::to_string(o.height))
        ->type_name("WxH|native")
        ->group(group);
  }
  std::vector<OutputPath> paths(const PortOptions& o) const override {
    const std::string& path = o.outputs.get<RecordOptions>().path;
    if (path.empty()) return {};
    return {{"--record", path, false, true}};
  }
  std::optional<Refusal> check(const PortOptions& o) const override {
    const RecordOptions& record = o.outputs.get<RecordOptions>();
    if (record.path.empty()) return std::nullopt;
    // The recorder module is asked for before the options are judged, so a missing one is reported
    // with status 1 even when the options are wrong too.
    if (const auto module = recorder_module(); !module) return Refusal{"--record: " + module.why(), 1};  // a broken installation, not a wrong option
    if (auto problem = Recording::check(record)) return Refusal{"--record: " + *problem};
    return std::nullopt;
  }
  std::optional<Refusal> make(RunOutputs& run) const override {
    // A copy, so the subtitle languages added below do not change the run's options.
    RecordOptions record = run.options.outputs.get<RecordOptions>();
    if (record.path.empty()) return std::nullopt;
    // find() sees only sinks already made, so the captions must stand before the recording in
    // output_family(). A captions sink may also exist just for the window's key; on() keeps that
    // one out of the video.
    Captions* captions = run.options.captions.on() ? run.find<Captions>() : nullptr;
    // Must come before the Recording is built, as it is given its options in the constructor.
    if (captions) record.subtitle_languages = captions->recording_languages();
    auto recording = std::make_unique<Recording>(run.machine, record);
    // Has to precede the move below, which leaves `recording` empty. Captions gets a plain
    // pointer, while the run owns both sinks.
    if (captions) captions->record_into(recording.get());
    run.add(std::move(recording));
    return std::nullopt;
  }
};

}  // namespace

// Made at the first call and kept until the program ends, so the address that output_family()
// stores stays valid.
const OutputKind& recording_output() {
  static const RecordingOutput kind;
  return kind;
}

}  // namespace vpc
