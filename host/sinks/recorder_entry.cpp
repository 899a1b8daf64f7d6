// The recorder module's entry point: the recorder behind the module's
// interface.
#include "host/sinks/recorder_module.h"
#include "host/sinks/video_recorder.h"

namespace vpc {
namespace {

class ModuleRecorder : public RecorderApi {
 public:
  explicit ModuleRecorder(const RecordOptions& options) : recorder_(options) {}
  void add_frame(const std::uint32_t* pixels, Time t) override { recorder_.add_frame(pixels, t); }
  void add_sound(const std::int16_t* stereo, std::size_t frames, int rate, Time start) override {
    recorder_.add_sound(stereo, frames, rate, start);
  }
  void add_subtitle(int track, const std::string& text, Time start, Time end) override {
    recorder_.add_subtitle(track, text, start, end);
  }
  bool finish(Time end) override { return recorder_.finish(end); }
  bool failed() const override { return recorder_.failed(); }
  std::string error() const override { return recorder_.error(); }

 private:
  VideoRecorder recorder_;
};

Problem check(const RecordOptions& options) { return VideoRecorder::check(options); }
RecorderApi* open(const RecordOptions& options) { return new ModuleRecorder(options); }

constexpr RecorderModule kModule{check, open};

}  // namespace
}  // namespace vpc

extern "C" const vpc::RecorderModule* qz_recorder_module() { return &vpc::kModule; }
