// The DOS services the engine uses: files (opened, read and closed within
// one operation), find-first, console input, the Ctrl-C vector and program
// start in overlay mode. DOS names are case-insensitive: "QZ.FNT" finds
// qz.fnt in the current directory. The files and programs are those of the
// current machine's host (HostSystem).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

class HostFile;
class Machine;

void dos_install(Machine& m);  // the default Ctrl-C handler on vector 23h

// The host path of an existing entry named by a DOS path, matching each
// component without regard to case; nothing if there is none.
std::optional<std::string> dos_resolve(std::string_view dos_name);

// Find-first (service 4Eh) with attribute mask 0: normal and read-only
// files only, no directories, hidden or system files.
bool dos_find_first(std::string_view dos_name);

// An open DOS file. Reads never go past what the file holds.
class DosFile {
 public:
  DosFile();
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  bool open(std::string_view dos_name);  // read-only, binary
  bool is_open() const { return file_ != nullptr; }
  std::size_t read(void* buffer, std::size_t n);  // bytes read
  bool seek(std::int64_t offset);
  std::int64_t length();                 // -1 when not open
  // The rest of the file as the runtime's text mode reads it: CR LF as LF,
  // and the end at the first Ctrl-Z.
  std::string read_text();
  void close();

 private:
  std::unique_ptr<HostFile> file_;
};

// Console output (service 40h on handle 1): the host's console gets the
// text as it is; the text screen gets it through the BIOS
// teletype, each line end as the runtime's text mode writes it, CR LF.
void dos_write_console(std::string_view text);
// The runtime's formatted output onto the console.
void dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line written to standard error (service 40h, handle 2): the host says
// it, as a port's note beside the program's screen.
void dos_write_stderr(const std::string& line);

// Console input (services 0Bh and 07h) on the BIOS keyboard buffer.
// 0Bh first hands a waiting Ctrl-C, or a Ctrl-Break, to vector 23h.
bool dos_key_waiting();
std::uint8_t dos_read_key();  // waits; an extended key comes as 0 then its scan code

// Program start in overlay mode (service 4Bh): the program, looked up in
// the current directory first and then along PATH, replaces this one with
// the given arguments (argument 0 included). Returns only when it could not
// be started. The host says where to look (HostSystem::program_search) and
// does the replacing (Host::replace_program); a program that is not there
// is not started at all.
void dos_exec_overlay(std::string_view program, const std::vector<std::string>& args);

}  // namespace vpc
