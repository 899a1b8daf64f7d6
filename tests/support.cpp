/*
 * Helpers that give a test its own working folder, run shell commands and prepare the expected
 * side of comparisons. The folder and the command helper touch process-wide state, namely the
 * current directory and a file named after the process, so their uses must nest or follow one
 * another. The rest are functions of their arguments or constant data.
 */
#include "tests/support.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <iterator>

ScopedWorkDir::ScopedWorkDir() {
  // The process id separates test programs running side by side, the counter separates objects
  // within one.
  static std::atomic<int> serial{0};
  old_ = std::filesystem::current_path();
  dir_ = std::filesystem::temp_directory_path() /
         ("qz-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
}

ScopedWorkDir::~ScopedWorkDir() {
  // The current directory is restored first, because some systems refuse to delete a folder in
  // use. The error code overload then keeps a failed removal from throwing out of the destructor.
  std::filesystem::current_path(old_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void ScopedWorkDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

#ifndef _WIN32  // the part of the suite built for Windows starts no shell
ShellResult run_shell(const std::string& command) {
  const std::filesystem::path err_file =
      std::filesystem::temp_directory_path() / ("qz-stderr-" + std::to_string(::getpid()) + ".txt");
  ShellResult r;
  // The parentheses make the redirection cover the whole command, so "a; b" sends both errors to
  // the file. With only standard output on the pipe, a command that writes much to standard error
  // cannot block on a second, unread pipe.
  if (std::FILE* p = ::popen(("(" + command + ") 2>" + err_file.string()).c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    // A command ended by a signal has no exit status and reports -1, as does a failed popen.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::ifstream in(err_file, std::ios::binary);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(err_file);
  return r;
}
#endif

std::string text_screen_hash(const std::vector<std::string>& lines) {
  std::uint8_t cells[80 * 25 * 2];
  for (std::size_t i = 0; i < sizeof cells; i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
  // Text past row 25 or column 80 is cut, not wrapped.
  for (std::size_t row = 0; row < lines.size() && row < 25; ++row) {
    for (std::size_t col = 0; col < lines[row].size() && col < 80; ++col) {
      cells[(row * 80 + col) * 2] = static_cast<std::uint8_t>(lines[row][col]);
    }
  }
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < sizeof cells; i += 8) {
    std::uint64_t w = 0;
    // Starting from the last byte puts the first one lowest, whatever the host's byte order: a
    // blank stretch reads as 0x0720072007200720.
    for (int b = 7; b >= 0; --b) w = w << 8 | cells[i + b];
    h = (h ^ w) * 0x100000001b3ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h ^ (h >> 29)));
  return hex;
}

const std::vector<std::string>& credit_lines() {
  static const std::vector<std::string> lines = {"< Tolvane >",
                                                 "Project Manager : Jiwoo Han",
                                                 "Programming : Jiwoo Han",
                                                 "Graphic : Seyoon Park",
                                                 "Music : Seyoon Park",
                                                 "        Many Other Composers",
                                                 "PC-Speacker Sound : Seyoon Park",
                                                 ""};
  return lines;
}

std::string without_file_notes(const std::string& err) {
  std::string out, line;
  std::istringstream in(err);
  while (std::getline(in, line)) {
    const bool note = line.find(" is missing: ") != std::string::npos ||
                      line.find(" is not as this program reads it: ") != std::string::npos;
    const bool optional = line.find(".PCX ") != std::string::npos || line.find("DEMO.IMG ") != std::string::npos ||
                          line.find("QZ.MUS ") != std::string::npos;
    // Both must hold, so a note about a required file stays in the text.
    if (!(note && optional)) out += line + "\n";
  }
  // The loop ends every kept line with a newline; when the input had none at its end, the added
  // one is taken back, so "a\nb" returns unchanged.
  if (!err.empty() && err.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}
