#include "engine/text/font.h"

#include "platform/dos/dos.h"

Font font;

void font_alloc() {
  font.initial = new std::uint8_t[kFontInitialBytes]();
  font.medial = new std::uint8_t[kFontMedialBytes]();
  font.final = new std::uint8_t[kFontFinalBytes]();
  font.ascii = new std::uint8_t[kFontAsciiBytes]();
}

void font_free() {
  delete[] font.initial;
  delete[] font.medial;
  delete[] font.final;
  delete[] font.ascii;
  font = Font{};
}

void font_load(const char* name) {
  vpc::DosFile file;
  if (!file.open(name) || !font.ascii) return;
  file.read(font.ascii, kFontAsciiBytes);
  file.read(font.initial, kFontInitialBytes);
  file.read(font.medial, kFontMedialBytes);
  file.read(font.final, kFontFinalBytes);
}
