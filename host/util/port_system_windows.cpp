#include <cctype>
#include <cstdlib>

#include "host/util/port_system.h"
#include "host/util/port_text.h"

namespace vpc {

std::size_t port_root_length(std::string_view path) {
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '/') return 3;
  return !path.empty() && path[0] == '/' ? 1 : 0;
}

// PATH's folders separated by ';'. As a DOS program cannot run on Windows,
// a Windows program or batch file of the same name with .exe, .bat or .cmd
// added (one that starts it in an emulator, say) goes before the file
// itself; drive letters and backslashes name folders too.
ProgramSearch port_program_search() {
  ProgramSearch search;
  search.suffixes = {".exe", ".bat", ".cmd", ""};
  search.folder_marks = "/\\:";
  const wchar_t* path = _wgetenv(L"PATH");
  search.folders = search_folders(path ? utf8_from_wide(path) : std::string(), ';');
  return search;
}

}  // namespace vpc
