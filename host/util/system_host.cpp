/*
 * Answers the virtual PC's requests from the real system: std::filesystem looks up paths, stdio
 * reads files and writes the console, and the port functions supply what differs between systems.
 * Lookups report failure in their result, as EntryKind::none, a null file or an empty optional. An
 * opened file goes out as an object that owns its stream.
 */
#include "host/util/system_host.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "host/util/port_clock.h"
#include "host/util/port_console.h"
#include "host/util/port_files.h"
#include "host/util/port_system.h"

namespace vpc {

namespace {

class StdioFile : public HostFile {
 public:
  explicit StdioFile(std::FILE* f) : f_(f) {}
  // Closes the stream it was given, which must not be null; copying is deleted because two owners
  // would close it twice.
  ~StdioFile() override { std::fclose(f_); }
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  std::size_t read(void* buffer, std::size_t n) override { return std::fread(buffer, 1, n, f_); }
  bool seek(std::int64_t offset) override { return std::fseek(f_, static_cast<long>(offset), SEEK_SET) == 0; }
  // Measured by seeking to the end, then back to where reading stood; -1 when either position
  // cannot be had.
  std::int64_t length() override {
    const long here = std::ftell(f_);
    if (here < 0 || std::fseek(f_, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f_);
    std::fseek(f_, here, SEEK_SET);
    return end;
  }

 private:
  std::FILE* f_;
};

}  // namespace

EntryKind SystemHost::entry_kind(const std::string& path) const {
  std::error_code ec;
  // Follows symbolic links, so a link to a folder counts as a folder.
  const auto status = std::filesystem::status(path_from_utf8(path), ec);
  if (ec) return EntryKind::none;
  if (std::filesystem::is_regular_file(status)) return EntryKind::file;
  if (std::filesystem::is_directory(status)) return EntryKind::folder;
  return std::filesystem::exists(status) ? EntryKind::other : EntryKind::none;
}

std::vector<std::string> SystemHost::folder_entries(const std::string& folder) const {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(path_from_utf8(folder.empty() ? "." : folder), ec);
  // An error ends the walk and the names gathered so far are returned; a folder that cannot be
  // opened gives none.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    names.push_back(utf8_from_path(it->path().filename()));
  }
  return names;
}

std::unique_ptr<HostFile> SystemHost::open_file(const std::string& path) {
  const auto f = open_input_file(path);
  if (!f) return nullptr;  // DOS has one answer, whatever the reason
  return std::make_unique<StdioFile>(*f);
}

std::size_t SystemHost::root_length(std::string_view path) const { return port_root_length(path); }

ProgramSearch SystemHost::program_search() const { return port_program_search(); }

void SystemHost::console_write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void SystemHost::say(const std::string& line) { write_message_line(line); }

Time SystemHost::wall_now() const { return host_now(); }

void SystemHost::sleep_until(Time t) { host_sleep_until(t); }

std::optional<LocalTime> SystemHost::local_time() const {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&now, &tm)) return std::nullopt;
  // tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1; the weekday stays
  // 0 for Sunday.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

// Empty entries between separators are kept, but a final separator adds none: "a::b" gives "a",
// "", "b", and "a:" only "a".
std::vector<std::string> search_folders(std::string_view list, char separator) {
  std::vector<std::string> folders;
  for (std::string_view rest = list; !rest.empty();) {
    const std::size_t end = rest.find(separator);
    folders.emplace_back(rest.substr(0, end));
    // Without the npos case, end + 1 would wrap to 0 and the loop would never finish.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return folders;
}

}  // namespace vpc
