// An 8x8 text layer: a loaded glyph table or an external one, and a line
// typed on the keyboard through the DOS console.
#pragma once
#include <cstddef>
#include <cstdint>

extern std::uint8_t small_font[2048];
extern const std::uint8_t* small_font_ext;

constexpr int kSmallFontFileBytes = 1048;  // glyphs 0-130

// A missing or short file leaves zeros where nothing was read.
void small_font_load(const char* name);
void small_glyph_draw(std::int16_t x, std::int16_t y, const std::uint8_t* glyph, std::uint8_t colour);
void small_char(std::int16_t x, std::int16_t y, std::uint8_t ch, std::uint8_t colour);
std::uint16_t small_text(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour);
std::uint16_t small_printf(std::int16_t x, std::int16_t y, std::uint8_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Reads a line into buf (size bytes, the terminating zero included);
// returns 13 on Enter, 27 on Esc. Characters past the buffer or the screen
// row are ignored.
std::uint16_t small_input(std::int16_t x, std::int16_t y, char* buf, std::size_t size, std::uint8_t colour,
                          std::uint8_t erase);
std::uint16_t small_input_max(std::int16_t x, std::int16_t y, char* buf, std::size_t size, std::uint16_t maximum,
                              std::uint8_t colour, std::uint8_t erase);

// The same on small_font_ext.
void ext_char(std::int16_t x, std::int16_t y, std::uint8_t ch, std::uint8_t colour);
std::uint16_t ext_text(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour);
std::uint16_t ext_printf(std::int16_t x, std::int16_t y, std::uint8_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
std::uint16_t ext_input(std::int16_t x, std::int16_t y, char* buf, std::size_t size, std::uint8_t colour,
                        std::uint8_t erase);
std::uint16_t ext_input_max(std::int16_t x, std::int16_t y, char* buf, std::size_t size, std::uint16_t maximum,
                            std::uint8_t colour, std::uint8_t erase);
