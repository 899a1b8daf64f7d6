// The recorder module's entry point: the recorder behind the module's
// interface.
#include "host/sinks/recorder_module.h"
#include "host/sinks/video_recorder.h"

namespace vpc {
namespace {

// Puts the recorder behind the virtual interface, so the host calls it through the object's table
// and needs none of its symbols.
class ModuleRecorder : public RecorderApi {
 public:
  explicit ModuleRecorder(const RecordOptions& options) : recorder_(options) {}
  Problem add_frame(const std::uint32_t* pixels, Time t) override { return recorder_.add_frame(pixels, t); }
  Problem add_sound(const std::int16_t* stereo, std::size_t frames, int rate, Time start) override {
    return recorder_.add_sound(stereo, frames, rate, start);
  }
  Problem add_subtitle(int track, const std::string& text, Time start, Time end) override {
    return recorder_.add_subtitle(track, text, start, end);
  }
  Problem finish(Time end) override { return recorder_.finish(end); }

 private:
  VideoRecorder recorder_;
};

Problem check(const RecordOptions& options) { return VideoRecorder::check(options); }
// The caller owns the result and deletes it through the interface's virtual destructor.
RecorderApi* open(const RecordOptions& options) { return new ModuleRecorder(options); }

constexpr RecorderModule kModule{check, open};

}  // namespace
}  // namespace vpc

// C linkage keeps the name unmangled, so that the host can look it up as text. The table is
// static, so the pointer holds while the module stays loaded.
extern "C" const vpc::RecorderModule* qz_recorder_module() { return &vpc::kModule; }
