// The ending's texts: the 48-line crawl and the 12 closing lines, each
// exactly 40 bytes of Johab padded with blanks, in slots of 41. The English
// edition fills the same slots: its blank rows, headings and blocks where
// the Korean has them, each line of text in the slot of the Korean line it
// renders (a sentence over several lines in English word order).
#pragma once
#include <array>

#include "flow/common/edition.h"
#include "flow/common/johab_text.h"

using EndingLine = std::array<char, 41>;

// Builds one slot at compile time, so the program does no conversion when it runs. Hangul takes
// two bytes a syllable in Johab: the line at index 2 of kCrawl has 7 syllables and 4 one-byte
// characters, 18 bytes, and gets 22 blanks. An empty literal gives a row of blanks.
template <johab_detail::Utf8Literal L>
consteval EndingLine ending_line() {
  return johab_padded<40, L>();
}

// Goes through the same builder after refusing anything wider than one byte, so here letters and
// bytes count alike. The crawl's line about brothers and sisters is exactly 40 letters and leaves
// no padding; one more would not fit.
template <johab_detail::Utf8Literal L>
consteval EndingLine ending_line_en() {
  static_assert(one_byte_only<L>(), "an English line holds one-byte characters only");
  return ending_line<L>();
}

// A line's index decides where it appears: ending_crawl puts line i in block i / 12, at y = 16 *
// (i % 12). The staff heading, index 39, is in block 3 at y = 48. Taking a line out moves the
// later ones up and leaves a zero-filled slot at the end, which the array type accepts without
// complaint, so replace a line rather than remove it.
inline constexpr std::array<EndingLine, 48> kCrawl = {
    ending_line<"[         T  O  L  V  A  N  E          ]">(),
    ending_line<"">(),
    // 2-35: from the makers
    ending_line<" 긴 싸움이 끝났다.">(),
    ending_line<" 달 뒤의 모선은 무너졌고,">(),
    ending_line<" 검은 함대는 흩어졌다.">(),
    ending_line<" 톨바네의 하늘에">(),
    ending_line<" 다시 아침이 밝았다.">(),
    ending_line<"">(),
    ending_line<" 이 게임을 끝까지 즐겨 주신">(),
    ending_line<" 여러분께 감사드립니다.">(),
    ending_line<"">(),
    ending_line<" 우리는 작은 방에서">(),
    ending_line<" 이 이야기를 시작했습니다.">(),
    ending_line<" 밤마다 그림을 그리고">(),
    ending_line<" 음악을 만들고">(),
    ending_line<" 코드를 고치며">(),
    ending_line<" 많은 날을 보냈습니다.">(),
    ending_line<"">(),
    ending_line<" 느린 컴퓨터와 작은 화면,">(),
    ending_line<" 그래도 즐거웠습니다.">(),
    ending_line<" 한 점 한 점 찍은 별들이">(),
    ending_line<" 여러분의 화면에서">(),
    ending_line<" 빛났기를 바랍니다.">(),
    ending_line<"">(),
    ending_line<" 어려운 고비마다">(),
    ending_line<" 도와주신 친구들,">(),
    ending_line<" 밤늦게 게임을 시험해 준">(),
    ending_line<" 동생들에게도">(),
    ending_line<" 고마운 마음을 전합니다.">(),
    ending_line<"">(),
    ending_line<" 다음에는 더 멋진">(),
    ending_line<" 이야기로 찾아오겠습니다.">(),
    ending_line<" 그때까지 건강하세요.">(),
    ending_line<"">(),
    ending_line<" - 제작진 일동 -">(),
    ending_line<"">(),
    // 36-38
    ending_line<"">(),
    ending_line<"">(),
    ending_line<"">(),
    ending_line<"[ STAFF ]">(),
    ending_line<"">(),
    ending_line<" 기획, 프로그램 : 한 지우">(),
    ending_line<" 그래픽, 음악 : 박 세윤">(),
    ending_line<" 효과음 : 박 세윤">(),
    ending_line<"">(),
    ending_line<" 음악은 여러 작곡가의">(),
    ending_line<" 도움을 받아">(),
    ending_line<" 만들었습니다.">(),
};

// One screenful, drawn by final_picture from y = 0 to y = 176 in steps of 16. The last row names
// the key that ends that scene's final loop.
inline constexpr std::array<EndingLine, 12> kClosing = {
    ending_line<"[ THANK YOU ]">(),
    ending_line<" 함께해 주셔서 고맙습니다.">(),
    ending_line<" 별들은 다시 빛나고">(),
    ending_line<" 바람은 다시 붑니다.">(),
    ending_line<" 톨바네의 아이들은">(),
    ending_line<" 오늘도 하늘을 봅니다.">(),
    ending_line<" 그 하늘을 지킨 것은">(),
    ending_line<" 바로 여러분입니다.">(),
    ending_line<"">(),
    ending_line<" 언젠가 다시 만나요.">(),
    ending_line<" 모두 안녕히.">(),
    ending_line<" ESC 키를 누르세요.">(),
};

// Paired with kCrawl by index, so a change to the blank rows or headings of one table has to be
// made in both. The checks below compare layout and not meaning: a translated line put in the
// wrong text row still compiles.
inline constexpr std::array<EndingLine, 48> kCrawlEnglish = {
    ending_line_en<"[         T  O  L  V  A  N  E          ]">(),
    ending_line_en<"">(),
    // 2-35: from the makers
    ending_line_en<" The long fight is over.">(),
    ending_line_en<" The mothership behind the moon fell,">(),
    ending_line_en<" and the black fleet scattered.">(),
    ending_line_en<" Over the skies of Tolvane">(),
    ending_line_en<" morning dawned again.">(),
    ending_line_en<"">(),
    ending_line_en<" To all of you who enjoyed this game">(),
    ending_line_en<" to the end: thank you.">(),
    ending_line_en<"">(),
    ending_line_en<" We began this story">(),
    ending_line_en<" in a small room.">(),
    ending_line_en<" Night after night we drew pictures,">(),
    ending_line_en<" made music,">(),
    ending_line_en<" fixed code,">(),
    ending_line_en<" and many days went by.">(),
    ending_line_en<"">(),
    ending_line_en<" A slow computer and a small screen,">(),
    ending_line_en<" and still it was fun.">(),
    ending_line_en<" The stars we drew dot by dot">(),
    ending_line_en<" on your screen">(),
    ending_line_en<" have shone, we hope.">(),
    ending_line_en<"">(),
    ending_line_en<" To the friends who helped us">(),
    ending_line_en<" through every hard time,">(),
    ending_line_en<" and to our younger brothers and sisters">(),
    ending_line_en<" who tested the game late at night:">(),
    ending_line_en<" our heartfelt thanks.">(),
    ending_line_en<"">(),
    ending_line_en<" Next time we will be back">(),
    ending_line_en<" with an even better story.">(),
    ending_line_en<" Until then, take care.">(),
    ending_line_en<"">(),
    ending_line_en<" - The whole team -">(),
    ending_line_en<"">(),
    // 36-38
    ending_line_en<"">(),
    ending_line_en<"">(),
    ending_line_en<"">(),
    ending_line_en<"[ STAFF ]">(),
    ending_line_en<"">(),
    ending_line_en<" Design, programming : Jiwoo Han">(),
    ending_line_en<" Graphics, music : Seyoon Park">(),
    ending_line_en<" Sound effects : Seyoon Park">(),
    ending_line_en<"">(),
    ending_line_en<" The music was made">(),
    ending_line_en<" with the help">(),
    ending_line_en<" of many composers.">(),
};

// Row 0 has to equal the Korean heading byte for byte, and row 8 has to stay blank as it is there.
inline constexpr std::array<EndingLine, 12> kClosingEnglish = {
    ending_line_en<"[ THANK YOU ]">(),
    ending_line_en<" Thank you for being with us.">(),
    ending_line_en<" The stars shine again">(),
    ending_line_en<" and the wind blows again.">(),
    ending_line_en<" The children of Tolvane">(),
    ending_line_en<" still look up at the sky today.">(),
    ending_line_en<" The ones who kept that sky safe">(),
    ending_line_en<" were none other than you.">(),
    ending_line_en<"">(),
    ending_line_en<" Let's meet again some day.">(),
    ending_line_en<" Farewell, everyone.">(),
    ending_line_en<" Press the ESC key.">(),
};

// The English edition keeps the Korean's blank rows where they are, and its
// headings between square brackets as they stand (the banner, [ STAFF ],
// [ THANK YOU ]), so both editions scroll and stand alike.
template <std::size_t N>
consteval bool same_layout(const std::array<EndingLine, N>& korean, const std::array<EndingLine, N>& english) {
  auto blank = [](const EndingLine& line) {
    for (char c : line) {
      // Zero counts as blank too, because the test covers all 41 bytes of the slot and the text
      // takes up 40 of them. A zero-filled slot therefore passes as a blank row.
      if (c != ' ' && c != 0) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < N; ++i) {
    // Both rows must be blank or both must hold text; a blank row shifted by one fails at the
    // first index where the two differ.
    if (blank(korean[i]) != blank(english[i])) return false;
    // Headings are recognised by a bracket in the first byte; the other text rows begin with a
    // blank and so may differ. The comparison takes in the whole slot, padding included.
    if (korean[i][0] == '[' && korean[i] != english[i]) return false;
  }
  return true;
}
// Checked while compiling, so a table edited out of step stops the build instead of showing up on
// the screen.
static_assert(same_layout(kCrawl, kCrawlEnglish), "the English crawl moves a blank row or a heading");
static_assert(same_layout(kClosing, kClosingEnglish), "the English closing lines move a blank row or a heading");

// The tables the crawl and the closing picture draw.
inline const std::array<EndingLine, 48>& crawl_table() { return edition_table(kCrawl, kCrawlEnglish); }
// The edition is picked at the call. final_picture calls this once and keeps a copy, so its 12
// lines come from one table.
inline const std::array<EndingLine, 12>& closing_table() { return edition_table(kClosing, kClosingEnglish); }
