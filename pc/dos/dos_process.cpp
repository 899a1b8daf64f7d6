#include <cstdarg>
#include <cstdio>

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

// A regular file at a found name: a program (the host keeps no mark of
// what may run; starting it tells).
bool program_file(Machine& m, const std::optional<std::string>& path) {
  return path && m.system().entry_kind(*path) == EntryKind::file;
}

std::optional<std::string> find_in_folder(Machine& m, const ProgramSearch& search, const std::string& folder,
                                          std::string_view program) {
  for (const std::string& suffix : search.suffixes) {
    if (auto hit = dos_resolve(folder + std::string(program) + suffix); program_file(m, hit)) return hit;
  }
  return std::nullopt;
}

// The current folder first, then the host's program folders (PATH).
std::optional<std::string> find_program(Machine& m, std::string_view program) {
  const ProgramSearch search = m.system().program_search();
  if (auto here = find_in_folder(m, search, "", program)) return here;
  if (program.find_first_of(search.folder_marks) != std::string_view::npos) return std::nullopt;
  for (const std::string& dir : search.folders) {
    if (dir.empty()) continue;
    if (auto hit = find_in_folder(m, search, dir + "/", program)) return hit;
  }
  return std::nullopt;
}

}  // namespace

void dos_install(Machine& m) { m.set_vector(0x23, dos_ctrl_c_isr); }

void dos_write_console(std::string_view text) {
  Machine* m = Machine::current();
  (m ? m->system() : fallback_system()).console_write(text);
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
  Machine* m = Machine::current();
  if (!m) return;
  if (const auto path = find_program(*m, program)) m->replace_program(*path, args);
}

}  // namespace vpc
