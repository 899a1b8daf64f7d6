/*
 * Gives a session its window, its sound and its program start on the host, and decides how a run
 * goes on when there is no display. screen() stores what is needed later: the chain command, the
 * frames folder and whether any output was asked for. no_display() weighs these together with the
 * device that sound_device() made, and replace_program() reads the chain command, so screen() has
 * to come before both. native_main() readies the process and the console, then runs the session
 * with these faces.
 */
#include "host/session/native_faces.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/devices/device_module.h"
#include "host/session/chain_command.h"
#include "host/session/outputs/frames_output.h"
#include "host/util/paths.h"
#include "host/util/port_console.h"
#include "host/util/port_files.h"
#include "host/util/port_folders.h"
#include "host/util/process.h"
#include "host/video/lazy_window.h"
#include "pc/machine.h"

namespace vpc {

namespace {

namespace fs = std::filesystem;

constexpr int kDeviceRate = 48000;  // asked of the sound device, which may choose its own

// Whether `folder` holds one of `files` (DOS names, a space between),
// found as DOS finds them, without regard to case.
bool holds_any_of(const fs::path& folder, const std::string& files) {
  const auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  // The blanks at both ends let whole names be compared: A.DAT is not found in "AA.DAT". A file
  // name that holds a blank itself is passed over below, as it could match two listed names at
  // once.
  const std::string wanted = " " + upper(files) + " ";
  std::error_code ec;
  // With the error code, a folder that is missing or cannot be read ends the loop instead of
  // throwing, and counts as holding nothing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = upper(utf8_from_path(it->path().filename()));
    if (name.find(' ') == std::string::npos && wanted.find(" " + name + " ") != std::string::npos) return true;
  }
  return false;
}

// The demo kit that comes with the programs: beside them (the build tree,
// the Windows folder) or in the installed share/tolvane/.
std::optional<fs::path> demo_kit(const std::string& files) {
  const std::string self = program_folder();
  if (self.empty()) return std::nullopt;
  const fs::path here = path_from_utf8(self);
  // The second place is three levels up: from /p/a/b/c it is /p/share/tolvane/demo-data.
  for (const fs::path& kit : {here / "demo-data", here / ".." / ".." / ".." / "share" / "tolvane" / "demo-data"}) {
    if (holds_any_of(kit, files)) return fs::weakly_canonical(kit);
  }
  return std::nullopt;
}

}  // namespace

ClockMode NativeFaces::default_clock(const PortOptions& o) const {
  return o.video.video == VideoChoice::window ? ClockMode::real : ClockMode::virtual_time;
}

bool NativeFaces::sound_device_by_default(const PortOptions& o, ClockMode clock) const {
  // A window on virtual time gets no device unless asked for, since its pace is not that of real
  // sound.
  return o.video.video == VideoChoice::window && clock == ClockMode::real;
}

std::unique_ptr<Frontend> NativeFaces::screen(Machine& machine, KeyFeed& keys, const PortOptions& o) {
  // Stored before the early return, as a headless run can start a program too.
  chain_ = o.chain.command;
  if (o.video.video != VideoChoice::window) return nullptr;
  frames_dir_ = o.outputs.get<FramesChoice>().folder;
  output_asked_ = !run_outputs(o).empty();
  // The callbacks below run after this call has returned, so they hold copies of the options;
  // machine and keys are held by reference and must outlive the window.
  const std::optional<double> limit = o.run.time_limit;
  const std::optional<double> quits_at = o.keys.quits_at;
  const WindowOptions options = o.video.window;
  auto open = [&machine, &keys, options](std::int64_t first_frame) {
    return open_module_window(machine, keys, options, first_frame);
  };
  return std::make_unique<LazyWindow>(machine, open, [this, &machine, limit, quits_at](const std::string& why) {
    no_display(machine, why, limit, quits_at);
  });
}

// No window: the run goes on headless, unless nothing of it could be seen,
// heard or kept.
void NativeFaces::no_display(Machine& machine, const std::string& why, std::optional<double> limit,
                             std::optional<double> quits_at) {
  fell_back_ = true;
  if (!output_asked_) {
    // Keeps the device's notice quiet while it is tried, since the failure below already says that
    // there is no sound.
    probing_sound_ = true;
    // Opens the device now instead of at the first sound. device_ is null when the run was given
    // none.
    const bool heard = device_ && device_->open_for_sound() > 0;
    probing_sound_ = false;
    if (!heard) {
      machine.fail("no display (" + why + ") and no sound device: nothing to see or hear, so the run ends "
                   "(--video=headless runs anyway; --record=FILE.mkv makes a video)");
      return;
    }
  }
  // There is no window to close, so a run without a limit of its own gets one.
  if (!limit) machine.set_time_limit(static_cast<Time>(kHeadlessTimeLimit * kSecond));
  const std::string frames =
      frames_dir_.empty() ? "--frames=DIR writes the frames" : "frames go to " + frames_dir_ + path_separator();
  if (machine.clock_mode() != ClockMode::real) {
    machine.say("no display (" + why + "); running headless, " + frames);
    return;
  }
  // A window's run keeps the window's clock: say how long it will take.
  const double limit_s = limit.value_or(kHeadlessTimeLimit);
  const bool quits = quits_at && *quits_at < limit_s;
  const double ends = quits ? *quits_at : limit_s;
  // With a limit of 120 s and a script that quits at 30 s, a program that plays for 20 s is
  // announced as 20 s, the whole of it; one that plays for 45 s as 30 s at most. A playing time of
  // 0 means that no length is known.
  const bool whole = plays_for_ > 0 && plays_for_ <= ends;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g s", whole ? plays_for_ : ends);
  const std::string until = whole ? ", the whole " + name_
                            : quits ? " at most, where the key script quits"
                                    : " at most, the time limit";
  machine.say("no display (" + why + "); running headless on the real clock for " + seconds + until + "; " + frames +
              ", --video=headless runs it in seconds");
}

std::unique_ptr<AudioOutput> NativeFaces::sound_device(Machine& machine) {
  auto device = module_sound_device(kDeviceRate, [&machine] { machine.start_wall_clock(); },
                                    [this, &machine](const std::string& line) {
                                      if (!probing_sound_) machine.say(line);
                                    });
  // Borrowed: the caller owns the device, and the pointer is good only as long as the caller keeps
  // it.
  device_ = device.get();
  return device;
}

// `args`: the program's name as it was asked for, then the launch arguments.
void NativeFaces::replace_program(Machine& machine, const std::string& path, const std::vector<std::string>& args) {
  const std::string name = args.empty() ? path : args[0];
  if (chain_.empty()) {
    // replace_process() comes back only when the start failed, and then gives the reason.
    if (!is_dos_executable(path)) return machine.fail("cannot start " + path + ": " + replace_process(path, args));
    return machine.fail(name + " is a DOS program; set --chain to start it, for example in a DOS emulator");
  }
  const auto words = split_command(chain_);  // checked with the options already
  if (!words) return machine.fail("cannot start " + path + ": " + words.why());
  char here[4096];
  const std::string dir = ::getcwd(here, sizeof here) ? here : ".";
  // Leaves out the program's name, so that {args} stands for the launch arguments alone; an empty
  // list has no name to skip.
  const std::vector<std::string> launch(args.begin() + (args.empty() ? 0 : 1), args.end());
  // With the chain "emu {program} {args}" and the arguments END.EXE and /s, the words are emu, the
  // program's absolute path and /s.
  const std::vector<std::string> command = expand_command(*words, absolute_path(path), dir, launch);
  const std::string why = search_and_replace_process(command);
  machine.fail("cannot start " + command[0] + ": " + why);
}

std::optional<std::string> NativeFaces::missing_data_note() const {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return std::nullopt;
  std::string note = "looked in " + utf8_from_path(here);
  // Some of the data is here, so pointing to another folder would not help.
  if (holds_any_of(here, files_)) return note;
  note += ", which holds none of the data files";
  const auto kit = demo_kit(files_);
  if (!kit) return note + " (--data=DIR names the folder that does)";
  // As short as the user can type it from here.
  const fs::path below = kit->lexically_relative(here);
  // From /a, a kit in /a/demo-data is shown as demo-data; one outside /a would begin with ".." and
  // is shown by its full path.
  std::string shown = utf8_from_path(!below.empty() && *below.begin() != ".." ? below : *kit);
  // Quoted so that a path with blanks stays one argument when it is typed in a shell.
  if (shown.find(' ') != std::string::npos) shown = '"' + shown + '"';
  return note + "; the demo kit plays with --data=" + shown;
}

void NativeFaces::after_run(Machine& machine, std::uint64_t frames_written) {
  // Only after a fallback, where no_display() has told the user about frames.
  if (fell_back_ && frames_written > 0) {
    machine.say(std::to_string(frames_written) + " frames written to " + frames_dir_ + path_separator());
  }
}

bool is_dos_executable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[0x40] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const std::streamsize got = in.gcount();
  if (got < 2 || header[0] != 'M' || header[1] != 'Z') return false;
  // Too short to hold the field at 3Ch, so it cannot point to a PE header.
  if (got < static_cast<std::streamsize>(sizeof header)) return true;
  // Lowest byte first: the bytes 80 01 00 00 give 180h.
  const std::uint32_t pe_at = header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 |
                              static_cast<std::uint32_t>(header[0x3F]) << 24;
  char pe[4] = {};
  in.clear();
  in.seekg(pe_at);
  in.read(pe, 4);
  // A position past the end of the file yields fewer than four bytes, and the file then counts as
  // a DOS program.
  return !(in.gcount() == 4 && std::memcmp(pe, "PE\0\0", 4) == 0);
}

int native_main(int argc, char** argv, const ProgramInfo& program) {
  open_closed_standard_descriptors();  // before any file takes their numbers
  if (auto problem = prepare_console(true)) {
    write_message_line(std::string(program.name) + ": " + *problem);
    return 1;
  }
  note_start_signals();  // before the session catches any
  // Has to outlive the session's window and sound device, whose callbacks point back to it.
  NativeFaces faces(program);
  const int status = run_session(argc, argv, program, faces);
  console_finished(program.name, status);
  return status;
}

}  // namespace vpc
