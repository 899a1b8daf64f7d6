// Text tables written in UTF-8 and stored in Johab, checked at compile
// time: a line that breaks its form does not build.
#pragma once
#include <array>
#include <cstddef>

#include "engine/text/johab.h"

// A zero-terminated slot of `Slot` bytes holding a line of Min..Max bytes.
template <std::size_t Slot, std::size_t Min, std::size_t Max, johab_detail::Utf8Literal L>
consteval std::array<char, Slot> johab_slot() {
  constexpr auto text = johab<L>;
  constexpr std::size_t length = text.size() - 1;
  static_assert(length >= Min && length <= Max, "a line is outside its length");
  static_assert(Max < Slot, "the slot has no room for the terminating zero");
  std::array<char, Slot> slot{};
  for (std::size_t i = 0; i < length; ++i) slot[i] = text[i];
  return slot;
}

// The width in pixels that the text renderers give a Johab string: 8 for a
// one-byte character, 16 for a two-byte Hangul code.
template <std::size_t N>
consteval int johab_text_width(const std::array<char, N>& text) {
  int width = 0;
  for (std::size_t i = 0; i < N && text[i] != 0; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      width += 16;
      ++i;
    } else {
      width += 8;
    }
  }
  return width;
}

// A line padded with blanks to exactly Width bytes, in a slot one longer.
template <std::size_t Width, johab_detail::Utf8Literal L>
consteval std::array<char, Width + 1> johab_padded() {
  constexpr auto text = johab<L>;
  constexpr std::size_t length = text.size() - 1;
  static_assert(length <= Width, "a line is longer than its width");
  std::array<char, Width + 1> slot{};
  for (std::size_t i = 0; i < Width; ++i) slot[i] = i < length ? text[i] : ' ';
  return slot;
}

// A line of the English edition: one-byte characters only, so any font's
// ASCII glyphs draw it and no byte can start a two-byte code.
template <johab_detail::Utf8Literal L>
consteval bool one_byte_only() {
  for (char c : L.text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}
