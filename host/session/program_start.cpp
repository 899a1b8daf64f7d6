/*
 * Starts a program in place of this process, or the chain command when one is set. Without a chain
 * command, a file that is_dos_executable recognises is refused with a message that goes both to
 * fail_ and back to the caller.
 */
#include "host/session/program_start.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>

#include "host/session/chain_command.h"
#include "host/util/paths.h"
#include "host/util/process.h"

namespace vpc {

// `args`: the program's name as it was asked for, then the launch arguments.
std::string NativeHost::replace_program(const std::string& path, const std::vector<std::string>& args) {
  const std::string name = args.empty() ? path : args[0];
  if (chain_.empty()) {
    if (is_dos_executable(path)) {
      const std::string line = name + " is a DOS program; set --chain to start it, for example in a DOS emulator";
      if (fail_) fail_(line);
      return line;
    }
    return replace_process(path, args);
  }
  std::string why;
  const auto words = split_command(chain_, why);  // checked with the options already
  if (!words) return why;
  char here[4096];
  const std::string dir = ::getcwd(here, sizeof here) ? here : ".";
  // The first argument is the program's name, so only those after it are passed on; with no
  // arguments the range is simply empty.
  const std::vector<std::string> launch(args.begin() + (args.empty() ? 0 : 1), args.end());
  const std::vector<std::string> command = expand_command(*words, absolute_path(path), dir, launch);
  const std::string failed = search_and_replace_process(command);
  if (fail_) fail_("cannot start " + command[0] + ": " + failed);
  return failed;
}

bool is_dos_executable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[0x40] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const std::streamsize got = in.gcount();
  if (got < 2 || header[0] != 'M' || header[1] != 'Z') return false;
  if (got < static_cast<std::streamsize>(sizeof header)) return true;
  // The field is little-endian: bytes 80 00 00 00 give offset 128. The top byte is widened before
  // its shift to stay clear of an int's sign bit.
  const std::uint32_t pe_at = header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 |
                              static_cast<std::uint32_t>(header[0x3F]) << 24;
  char pe[4] = {};
  in.clear();
  in.seekg(pe_at);
  in.read(pe, 4);
  // An offset beyond the end of the file reads fewer than four bytes, which also counts as DOS.
  return !(in.gcount() == 4 && std::memcmp(pe, "PE\0\0", 4) == 0);
}

}  // namespace vpc
