// A fresh virtual PC for each test, on the virtual clock, with no frontend.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/program_run.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {  // again without TearDown: a fresh machine in the old one's place
    run.reset();
    machine = std::make_unique<vpc::Machine>(vpc::ClockMode::virtual_time);
    run.emplace(*machine);
  }
  void TearDown() override {
    run.reset();
    machine.reset();
  }
  // Lets machine time pass as a program's busy wait does.
  void run_for(vpc::Time t) {
    const vpc::Time end = machine->now() + t;
    while (machine->now() < end) machine->idle();
  }
  vpc::Machine& m() { return *machine; }

  std::unique_ptr<vpc::Machine> machine;
  std::optional<vpc::ProgramRun> run;  // the machine current, on no host
};

// A temporary folder that is the current directory while the object lives.
class ScopedWorkDir {
 public:
  ScopedWorkDir();
  ~ScopedWorkDir();
  const std::filesystem::path& path() const { return dir_; }
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

#ifndef _WIN32  // the part of the suite built for Windows starts no shell
// A shell command's exit status, standard output and standard error.
struct ShellResult {
  int status = -1;
  std::string out, err;
};
ShellResult run_shell(const std::string& command);
#endif

// What the hash log shows for a text screen holding these lines from its
// top row down, each from column 0, every other cell blank with attribute
// 7: the 80 x 25 cells, character then attribute, folded as a frame's hash
// is (FNV-1a over little-endian 64-bit words, then h ^ h >> 29), in 16 hex
// digits. No lines: the blank screen of a mode set.
std::string text_screen_hash(const std::vector<std::string>& lines = {});

// The credits as the ESC exit prints them (our names in the two places
// left to us), each a line of the text screen, then the empty line.
const std::vector<std::string>& credit_lines();

// Standard error without the programs' notes about optional data files
// ("intro: OPEN1.PCX is missing: ..."), for fixtures that hold only the
// required files.
std::string without_file_notes(const std::string& err);
