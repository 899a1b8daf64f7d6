/*
 * Turns a language into caption pairs, the chosen edition's line beside the Korean line of the
 * same slot. Both functions set the shared text_edition before any pairing, since edition_table
 * receives only the two tables and no language.
 */
#include "apps/editions.h"

#include "flow/common/edition.h"
#include "flow/ending/ending_text.h"
#include "flow/intro/prologue_text.h"

namespace {

// --language's values, checked by the options: "en" or "ko".
void set_edition(const std::string& language) {
  text_edition = language == "en" ? Edition::english : Edition::korean;
}

template <typename Table>
void add_pairs(std::vector<vpc::EditionLine>& out, const Table& korean, const Table& english) {
  const Table& drawn = edition_table(korean, english);
  // The count comes from the Korean table, so the English one must fill every slot.
  for (std::size_t i = 0; i < korean.size(); ++i) out.push_back({drawn[i].data(), korean[i].data()});
}

}  // namespace

std::vector<vpc::EditionLine> intro_edition(const std::string& language) {
  set_edition(language);
  std::vector<vpc::EditionLine> lines;
  add_pairs(lines, kPrologue, kPrologueEnglish);
  return lines;
}

std::vector<vpc::EditionLine> ending_edition(const std::string& language) {
  set_edition(language);
  std::vector<vpc::EditionLine> lines;
  add_pairs(lines, kCrawl, kCrawlEnglish);
  add_pairs(lines, kClosing, kClosingEnglish);
  return lines;
}
