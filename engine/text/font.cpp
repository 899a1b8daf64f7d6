/*
 * Manages the glyph banks that text is drawn from. The loaders fill whatever banks `font` points
 * at, the allocated ones or the caller's, so these must be set before loading. A separate record
 * of the allocations lets `font` be redirected without losing what has to be freed.
 */
#include "engine/text/font.h"

#include <cstring>

#include "pc/dos/dos.h"

Font font;

namespace {

// The banks font_alloc made; font_free releases only these.
Font owned;

void read_bank(vpc::DosFile& f, std::uint8_t* bank, int bytes) {
  if (!bank) return;
  // A file that did not open counts as zero bytes read, so the whole bank is cleared and old
  // glyphs do not linger.
  const std::size_t got = f.is_open() ? f.read(bank, static_cast<std::size_t>(bytes)) : 0;
  std::memset(bank + got, 0, static_cast<std::size_t>(bytes) - got);
}

}  // namespace

void font_alloc() {
  owned.initial = new std::uint8_t[kFontInitialBytes]();
  owned.medial = new std::uint8_t[kFontMedialBytes]();
  owned.final = new std::uint8_t[kFontFinalBytes]();
  owned.ascii = new std::uint8_t[kFontAsciiBytes]();
  font = owned;
}

void font_free() {
  delete[] owned.initial;
  delete[] owned.medial;
  delete[] owned.final;
  delete[] owned.ascii;
  // Both sets of pointers go back to null, so a second call deletes nothing and no stale bank
  // stays in use.
  owned = Font{};
  font = Font{};
}

void font_load(const char* name) {
  vpc::DosFile f;
  f.open(name);
  read_bank(f, font.ascii, kFontAsciiBytes);
  read_bank(f, font.initial, kFontInitialBytes);
  read_bank(f, font.medial, kFontMedialBytes);
  read_bank(f, font.final, kFontFinalBytes);
}

void font_load_split(const char* hangul_name, const char* ascii_name) {
  vpc::DosFile h;
  h.open(hangul_name);
  read_bank(h, font.initial, kFontInitialBytes);
  read_bank(h, font.medial, kFontMedialBytes);
  read_bank(h, font.final, kFontFinalBytes);
  h.close();
  vpc::DosFile a;
  a.open(ascii_name);
  read_bank(a, font.ascii, kFontAsciiBytes);
}

void font_use_ascii(std::uint8_t* p) { font.ascii = p; }

// p must point to all three banks in one block of kFontHangulBytes: initial at 0, medial at 5120,
// final at 7936.
void font_use_hangul(std::uint8_t* p) {
  font.initial = p;
  font.medial = p + kFontInitialBytes;
  font.final = p + kFontInitialBytes + kFontMedialBytes;
}
