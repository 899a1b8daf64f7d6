// The native programs' faces: a window (opened at the first video mode
// set, headless when no display can be had) or none, the sound device (both
// from the device module), and the program start in this process's place:
// the program itself, or the chain command (--chain) with the program's
// path put in; a DOS program, which this host cannot run, is said and the
// run fails.
#pragma once
#include "host/session/session.h"

namespace vpc {

class NativeFaces : public HostFaces {
 public:
  explicit NativeFaces(const ProgramInfo& program)
      : name_(program.name), files_(program.files), plays_for_(program.plays_for) {}
  ClockMode default_clock(const PortOptions& o) const override;
  bool sound_device_by_default(const PortOptions& o, ClockMode clock) const override;
  std::unique_ptr<Frontend> screen(Machine& machine, KeyFeed& keys, const PortOptions& o) override;
  std::unique_ptr<AudioOutput> sound_device(Machine& machine) override;
  void replace_program(Machine& machine, const std::string& path, const std::vector<std::string>& args) override;
  std::optional<std::string> missing_data_note() const override;
  void after_run(Machine& machine, std::uint64_t frames_written) override;

 private:
  void no_display(Machine& machine, const std::string& why, std::optional<double> limit,
                  std::optional<double> quits_at);

  std::string name_;
  std::string files_;  // DOS names with a space between
  double plays_for_;
  bool fell_back_ = false;  // no display: the run went on headless
  std::string frames_dir_;
  bool output_asked_ = false;  // something of the run is kept beside screen and sound
  std::string chain_;
  SoundDevice* device_ = nullptr;
  bool probing_sound_ = false;  // a device that does not open is then no news
};

// An MZ executable without a Windows (PE) header where the MZ header's
// field at 3Ch points.
bool is_dos_executable(const std::string& path);

// The native main of a program.
int native_main(int argc, char** argv, const ProgramInfo& program);

}  // namespace vpc
