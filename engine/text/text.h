// Strings of one-byte ASCII and two-byte Johab codes on draw_target. Every
// renderer returns the string's length in bytes.
#pragma once
#include <cstdint>

extern std::uint16_t hangul_advance;         // 16
extern std::uint16_t ascii_advance;          // 8
extern std::uint16_t type_outline_delay_ms;  // 80
extern std::uint16_t type_glyph_delay_ms;    // 0

// style: bits 0-6 colour mode, bit 7 outline on, bits 8-15 outline colour.
std::uint16_t text_draw_shaded(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour);
std::uint16_t text_draw(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour, std::uint16_t style);
std::uint16_t text_type(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour, std::uint16_t style);
std::uint16_t text_draw_ascii(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour,
                              std::uint16_t style);
std::uint16_t text_draw_ascii_spaced(std::int16_t x, std::int16_t y, const char* s, std::uint8_t colour,
                                     std::uint16_t style, std::int16_t spacing);
// Formatted into a 128-byte buffer; longer text is cut at 127 bytes.
std::uint16_t text_printf(std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint16_t style, const char* format,
                          ...) __attribute__((format(printf, 5, 6)));
std::uint16_t text_printf_ascii(std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint16_t style,
                                const char* format, ...) __attribute__((format(printf, 5, 6)));
std::uint16_t text_printf_ascii_spaced(std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint16_t style,
                                       std::int16_t spacing, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
