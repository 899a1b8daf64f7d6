/*
 * Reports an unusable data file on standard error, choosing the consequence from a table and the
 * reason from whether the file exists.
 */
#include "flow/common/file_notes.h"

#include <cstring>
#include <set>
#include <string>

#include "flow/common/startup.h"
#include "pc/dos/dos.h"

namespace {

struct Use {
  const char* name;
  const char* without;  // what the program shows or plays without it
};

constexpr Use kUses[] = {
    {"OPEN1.PCX", "the opening picture stays black"},
    {"SPACE.PCX", "the space scene's background stays black"},
    {"DEMO02.PCX", "the sprite scene's background stays black"},
    {"DEMO03.PCX", "the sprite scene's second background stays black"},
    {"SPACE02.PCX", "the closing picture stays black"},
    {"DEMO.IMG", "sprites it does not hold are not drawn"},
    {"QZ.MUS", "songs it does not hold stay silent"},
};

}  // namespace

void note_unusable_file(const char* name) {
  // Lives for the whole run, so callers may report the same file on every failed load and only the
  // first gets through.
  static std::set<std::string> noted;
  if (!noted.insert(name).second) return;
  std::string without = "the program goes on without it";
  for (const Use& u : kUses) {
    // Matching is case-sensitive; a name not in the table keeps the general wording.
    if (std::strcmp(u.name, name) == 0) without = u.without;
  }
  const char* what = file_exists(name) ? " is not as this program reads it: " : " is missing: ";
  vpc::dos_write_stderr(name + std::string(what) + without);
}
