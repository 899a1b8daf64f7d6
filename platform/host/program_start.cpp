#include "platform/host/program_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/dos/dos.h"
#include "platform/host/chain_command.h"
#include "platform/host/paths.h"
#include "platform/machine/machine.h"

namespace vpc {

namespace {

std::string g_chain;

// Replaces this process with `file` run with `argv`; returns only when
// it could not. A file without a slash is looked for in PATH.
void exec_program(const std::string& file, const std::vector<std::string>& argv) {
  std::vector<char*> raw;
  for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  std::fflush(nullptr);
  ::execvp(file.c_str(), raw.data());
  // The program goes on to its end, as DOS returns from a start that
  // failed; the user hears why, and the run fails.
  const int why = errno;
  if (Machine* m = Machine::current()) m->fail("cannot start " + file + ": " + std::strerror(why));
}

// `args`: the program's name as it was asked for, then the launch arguments.
void start_program(const std::string& path, const std::vector<std::string>& args) {
  const std::string name = args.empty() ? path : args[0];
  if (g_chain.empty()) {
    if (is_dos_executable(path)) {
      if (Machine* m = Machine::current()) {
        m->fail(name + " is a DOS program; set --chain to start it, for example in a DOS emulator");
      }
      return;
    }
    exec_program(absolute_path(path), args);
    return;
  }
  std::string why;
  const auto words = split_command(g_chain, why);  // checked with the options already
  if (!words) return;
  char here[4096];
  const std::string dir = ::getcwd(here, sizeof here) ? here : ".";
  const std::vector<std::string> launch(args.begin() + (args.empty() ? 0 : 1), args.end());
  const std::vector<std::string> command = expand_command(*words, absolute_path(path), dir, launch);
  exec_program(command[0], command);
}

}  // namespace

void start_programs_natively(std::string chain_command) {
  g_chain = std::move(chain_command);
  dos_set_program_replacer(start_program);
}

bool is_dos_executable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[0x40] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const std::streamsize got = in.gcount();
  if (got < 2 || header[0] != 'M' || header[1] != 'Z') return false;
  if (got < static_cast<std::streamsize>(sizeof header)) return true;
  const std::uint32_t pe_at = header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 | static_cast<std::uint32_t>(header[0x3F]) << 24;
  char pe[4] = {};
  in.clear();
  in.seekg(pe_at);
  in.read(pe, 4);
  return !(in.gcount() == 4 && std::memcmp(pe, "PE\0\0", 4) == 0);
}

}  // namespace vpc
