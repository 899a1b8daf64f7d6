#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace vpc {

namespace {

// DOS's own Ctrl-C handler ends the program; ours asks the runner to end
// it through the program's shutdown, so no handler outlives it.
void dos_ctrl_c_isr() { Machine::current()->request_quit(); }

void check_break(Machine& m) {
  const bool ctrl_c = (bios_key_head(m) & 0xFF) == 0x03;
  if (!ctrl_c && !m.break_pending) return;
  if (ctrl_c) bios_key_drop(m);
  m.break_pending = false;
  m.call_chained(m.vector(0x23));
}

// How the host lists folders in PATH and names its programs. Windows
// separates with ';' and has drive letters and backslashes; and as a DOS
// program cannot run there, a Windows program or batch file of the same
// name with .exe, .bat or .cmd added (one that starts it in an emulator,
// say) goes before the file itself.
#ifdef _WIN32
constexpr char kPathSeparator = ';';
constexpr const char* kFolderMarks = "/\\:";
constexpr const char* kProgramSuffixes[] = {".exe", ".bat", ".cmd", ""};
#else
constexpr char kPathSeparator = ':';
constexpr const char* kFolderMarks = "/";
constexpr const char* kProgramSuffixes[] = {""};
#endif

bool executable_file(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> find_in_folder(const std::string& folder, std::string_view program) {
  for (const char* suffix : kProgramSuffixes) {
    const std::string name = folder + std::string(program) + suffix;
    if (auto hit = dos_resolve(name); hit && executable_file(*hit)) return hit;
  }
  return std::nullopt;
}

std::optional<std::string> find_program(std::string_view program) {
  if (auto here = find_in_folder("", program)) return here;
  if (program.find_first_of(kFolderMarks) != std::string_view::npos) return std::nullopt;
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(kPathSeparator);
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (dir.empty()) continue;
    if (auto hit = find_in_folder(dir + "/", program)) return hit;
  }
  return std::nullopt;
}

}  // namespace

void dos_install(Machine& m) { m.set_vector(0x23, dos_ctrl_c_isr); }

void dos_write_console(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  Machine* m = Machine::current();
  if (!m || m->vga.mode != VideoMode::text) return;
  for (const char c : text) {
    if (c == '\n') m->vga.teletype('\r');
    m->vga.teletype(static_cast<std::uint8_t>(c));
  }
}

void dos_printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  dos_write_console(text);
}

bool dos_key_waiting() {
  Machine& m = *Machine::current();
  check_break(m);
  if (m.dos_pending_scan != 0 || bda_word(m, kBdaKeyHead) != bda_word(m, kBdaKeyTail)) return true;
  m.idle();  // a program polling this is waiting: let time go on
  return false;
}

std::uint8_t dos_read_key() {
  Machine& m = *Machine::current();
  if (m.dos_pending_scan) {
    const std::uint8_t s = m.dos_pending_scan;
    m.dos_pending_scan = 0;
    return s;
  }
  std::uint16_t code;
  while ((code = bios_key_head(m)) == 0 && bda_word(m, kBdaKeyHead) == bda_word(m, kBdaKeyTail)) m.idle();
  bios_key_drop(m);
  const std::uint8_t ch = code & 0xFF;
  if (ch == 0x00 || ch == 0xE0) {
    m.dos_pending_scan = static_cast<std::uint8_t>(code >> 8);
    return 0;
  }
  return ch;
}

void dos_exec_overlay(std::string_view program, const std::vector<std::string>& args) {
  const auto path = find_program(program);
  if (!path) return;
  if (Machine* m = Machine::current()) m->replace_program(*path, args);
}

}  // namespace vpc
