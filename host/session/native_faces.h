// The native programs' faces: a window (opened at the first video mode
// set, headless when no display can be had) or none, SDL's sound device,
// and the program start by execv.
#pragma once
#include "host/session/session.h"

namespace vpc {

class NativeFaces : public HostFaces {
 public:
  ClockMode default_clock(const PortOptions& o) const override;
  bool sound_device_by_default(const PortOptions& o, ClockMode clock) const override;
  std::unique_ptr<Frontend> screen(Machine& machine, KeyFeed& keys, const PortOptions& o) override;
  std::unique_ptr<AudioOutput> sound_device(Machine& machine) override;
  std::string replace_program(const std::string& path, const std::vector<std::string>& args) override;
  void after_run(Machine& machine, std::uint64_t frames_written) override;

 private:
  bool fell_back_ = false;  // no display: the run went on headless
  std::string frames_dir_;
};

// The native main of a program.
int native_main(int argc, char** argv, const ProgramInfo& program);

}  // namespace vpc
