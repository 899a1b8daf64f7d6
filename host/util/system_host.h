// A host that gives the virtual PC the system it runs on: the files and
// programs DOS finds (through std::filesystem and host/util's port), the
// console on standard output, lines on standard error, and the host's
// clock, sleep and local time. Every host of host/ stands on it; what it
// shows and plays is its subclasses' business.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"

namespace vpc {

class SystemHost : public Host {
 public:
  EntryKind entry_kind(const std::string& path) const override;
  std::vector<std::string> folder_entries(const std::string& folder) const override;
  std::unique_ptr<HostFile> open_file(const std::string& path) override;
  std::size_t root_length(std::string_view path) const override;
  ProgramSearch program_search() const override;
  void console_write(std::string_view text) override;
  void say(const std::string& line) override;
  Time wall_now() const override;
  void sleep_until(Time t) override;
  std::optional<LocalTime> local_time() const override;
};

}  // namespace vpc
