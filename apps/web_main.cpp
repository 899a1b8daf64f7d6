// The host of the browser build: one module holds both programs; the page
// calls main with the program's name first, then the port options and the
// launch arguments as on the command line, e.g.
//   intro --clock=virtual --keys="3 tap space" --hash-log=/qz-hashes.log --data=/demo QZ
// The page hears of the run through Module.qzChain and Module.qzEnd.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "flow/common/startup.h"
#include "flow/ending/ending_main.h"
#include "flow/intro/intro_main.h"
#include "pc/dos/dos.h"
#include "host/input/key_feed.h"
#include "host/input/key_script.h"
#include "host/video/web_canvas.h"
#include "host/session/options.h"
#include "host/session/run_setup.h"
#include "host/session/output_host.h"
#include "host/session/run.h"
#include "host/util/version.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"
#include "host/audio/web_audio_output.h"

namespace {

EM_JS(void, qz_page_chain, (const char* command), {
  if (Module.qzChain) Module.qzChain(UTF8ToString(command));
});
EM_JS(void, qz_page_end, (int status), {
  if (Module.qzEnd) Module.qzEnd(status);
});

const vpc::ProgramInfo kPrograms[] = {
    {"intro", intro_main, quit_program, kLaunchUsage},
    {"ending", ending_main, quit_program, kLaunchUsage},
};

// There are no processes to start in a page: the page shows what would
// start, with its arguments, and the run ends as if it had been replaced.
struct ProgramReplaced {};

class PageHost : public vpc::OutputHost {
 public:
  using OutputHost::OutputHost;
  [[noreturn]] std::string replace_program(const std::string&, const std::vector<std::string>& args) override {
    std::string command;
    for (const std::string& a : args) command += (command.empty() ? "" : " ") + a;
    qz_page_chain(command.c_str());
    throw ProgramReplaced{};
  }
};

// Stand-ins for the game and the demo where the files have none, so that
// intro chains to them as it does natively.
void place_stand_ins() {
  for (const char* name : {"QZ.GAM", "QZ.DEM"}) {
    if (vpc::dos_resolve(name)) continue;
    if (std::FILE* f = std::fopen(name, "w")) {
      std::fputs("A stand-in: the page shows that this program would start.\n", f);
      std::fclose(f);
    }
  }
}

int run(const vpc::ProgramInfo& program, int argc, char** argv) {
  using namespace vpc;
  const auto say = [&program](const std::string& line) { std::fprintf(stderr, "%s: %s\n", program.name, line.c_str()); };
  auto parsed = parse_port_options(argc, argv, {program.name, program.usage, version_text(program.name)});
  if (!parsed.options) return parsed.status;
  PortOptions& o = *parsed.options;
  auto prepared = prepare_run(o, say);
  if (!prepared) return 2;
  ScriptParse& script = *prepared;

  const ClockMode clock = o.clock.value_or(ClockMode::real);
  auto machine = std::make_unique<Machine>(clock);
  KeyFeed feed(*machine, o.exact_keys);
  WebCanvasFrontend frontend(*machine, feed, HeadlessOptions{"", 0, o.headless.hash_log});
  PageHost host(&frontend, nullptr, say);
  machine->attach_host(&host);
  if (script.uses_mouse) machine->mouse.installed = true;
  machine->set_opl_card(o.opl != OplKind::none);
  WebAudioOutput audio;
  const bool sound = clock == ClockMode::real && o.audio != "none";
  if (sound) {
    machine->install_sound(
        std::make_unique<SoundMixer>(o.opl, audio.rate(), MixerLevels{o.volume, o.music_volume, o.effects_volume}));
    host.set_audio(&audio);
  }
  if (o.time_limit) machine->set_time_limit(static_cast<Time>(*o.time_limit * kSecond));
  KeyScript keys(*machine, std::move(script.events), &feed);
  machine->add_timed(&keys);
  machine->add_timed(&feed);
  Machine::set_current(machine.get());
  place_stand_ins();

  std::vector<char*> args;
  for (std::string& a : o.program_args) args.push_back(a.data());
  args.push_back(nullptr);
  int status = 0;
  bool replaced = false;
  machine->start_wall_clock();
  try {
    try {
      status = program.entry(static_cast<int>(o.program_args.size()), args.data());
    } catch (const QuitRequest&) {
      program.on_quit();
    }
  } catch (const ProgramReplaced&) {
    replaced = true;
  } catch (const std::exception& e) {
    say(e.what());
    status = 1;
  }
  // The screen as the program left it stays up: shown once more, as headless.
  if (!replaced && frontend.touched()) frontend.show_frame(machine->vga, machine->now());
  frontend.finish();
  machine->pump_audio();
  if (sound) audio.finish();
  if (machine->failed()) status = 1;
  machine->remove_timed(&feed);
  machine->remove_timed(&keys);
  Machine::set_current(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const vpc::ProgramInfo* program = nullptr;
  for (const vpc::ProgramInfo& p : kPrograms) {
    if (argc > 1 && std::strcmp(argv[1], p.name) == 0) program = &p;
  }
  int status = 2;
  if (program) {
    status = run(*program, argc - 1, argv + 1);
  } else {
    std::fprintf(stderr, "qz: the first argument names the program: intro or ending\n");
  }
  std::fflush(nullptr);
  qz_page_end(status);
  return status;
}
