// The host of the browser build: one module holds both programs; the page
// calls main with the program's name first, then the port options and the
// launch arguments as on the command line, e.g.
//   intro --clock=virtual --keys="3 tap space" --hash-log=/qz-hashes.log --data=/demo QZ
// The page hears of the run through Module.qzChain and Module.qzEnd. The
// run itself is the native programs' session; the page's faces are its
// canvas, its sound and the page taking the place of a started program.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/programs.h"
#include "host/audio/web_audio_output.h"
#include "host/session/session.h"
#include "host/video/web_canvas.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace {

EM_JS(void, qz_page_chain, (const char* command), {
  if (Module.qzChain) Module.qzChain(UTF8ToString(command));
});
EM_JS(void, qz_page_end, (int status), {
  if (Module.qzEnd) Module.qzEnd(status);
});

constexpr const vpc::ProgramInfo* kPrograms[] = {&kIntroProgram, &kEndingProgram};

class PageFaces : public vpc::HostFaces {
 public:
  // The page plays on the real clock unless it asks for the virtual one.
  vpc::ClockMode default_clock(const vpc::PortOptions&) const override { return vpc::ClockMode::real; }
  bool sound_device_by_default(const vpc::PortOptions&, vpc::ClockMode clock) const override {
    return clock == vpc::ClockMode::real;
  }
  std::unique_ptr<vpc::Frontend> screen(vpc::Machine& machine, vpc::KeyFeed& keys, const vpc::PortOptions& o) override {
    return std::make_unique<vpc::WebCanvasFrontend>(machine, keys, o.video.window.captions);
  }
  std::unique_ptr<vpc::AudioOutput> sound_device(vpc::Machine& machine) override {
    return std::make_unique<vpc::WebAudioOutput>(machine);
  }
  // There are no processes to start in a page: the page shows what would
  // start, with its arguments, and the run ends as if it had been replaced.
  [[noreturn]] void replace_program(vpc::Machine&, const std::string&, const std::vector<std::string>& args) override {
    std::string command;
    for (const std::string& a : args) command += (command.empty() ? "" : " ") + a;
    qz_page_chain(command.c_str());
    throw vpc::ProgramReplaced{};
  }
  // Stand-ins for the game and the demo where the files have none, so that
  // intro chains to them as it does natively.
  void before_run(vpc::Machine&) override {
    for (const char* name : {"QZ.GAM", "QZ.DEM"}) {
      if (vpc::dos_resolve(name)) continue;
      if (std::FILE* f = std::fopen(name, "w")) {
        std::fputs("A stand-in: the page shows that this program would start.\n", f);
        std::fclose(f);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const vpc::ProgramInfo* program = nullptr;
  for (const vpc::ProgramInfo* p : kPrograms) {
    if (argc > 1 && std::strcmp(argv[1], p->name) == 0) program = p;
  }
  int status = 2;
  if (program) {
    PageFaces faces;
    status = vpc::run_session(argc - 1, argv + 1, *program, faces);
  } else {
    std::fprintf(stderr, "qz: the first argument names the program: intro or ending\n");
  }
  std::fflush(nullptr);
  qz_page_end(status);
  return status;
}
