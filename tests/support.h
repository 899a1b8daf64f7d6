// A fresh virtual PC for each test, on the virtual clock, with no frontend.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pc/machine.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine = std::make_unique<vpc::Machine>(vpc::ClockMode::virtual_time);
    vpc::Machine::set_current(machine.get());
  }
  void TearDown() override {
    vpc::Machine::set_current(nullptr);
    machine.reset();
  }
  // Lets machine time pass as a program's busy wait does.
  void run_for(vpc::Time t) {
    const vpc::Time end = machine->now() + t;
    while (machine->now() < end) machine->idle();
  }
  vpc::Machine& m() { return *machine; }

  std::unique_ptr<vpc::Machine> machine;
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

// Standard error without the programs' notes about optional data files
// ("intro: OPEN1.PCX is missing: ..."), for fixtures that hold only the
// required files.
std::string without_file_notes(const std::string& err);
