// How a program that intro hands over to starts on this host: in place of
// this process, as DOS's overlay start replaces the running program. A
// chain command (--chain) starts instead, with the program's path put in;
// a DOS program, which this host cannot run, is said and the run fails.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/session/output_host.h"

namespace vpc {

class NativeHost : public OutputHost {
 public:
  // `fail` ends the run as failed with one line (Machine::fail, which keeps
  // the first line it is given).
  NativeHost(Say say, std::string chain_command, std::function<void(const std::string&)> fail)
      : OutputHost(nullptr, nullptr, std::move(say)), chain_(std::move(chain_command)), fail_(std::move(fail)) {}

  std::string replace_program(const std::string& path, const std::vector<std::string>& args) override;

 private:
  std::string chain_;
  std::function<void(const std::string&)> fail_;
};

// An MZ executable without a Windows (PE) header where the MZ header's
// field at 3Ch points.
bool is_dos_executable(const std::string& path);

}  // namespace vpc
