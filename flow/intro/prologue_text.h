// The story that rolls away over the opening picture: 32 lines, each
// beginning with a blank, at least 11 bytes in Johab, in slots of 30, and
// each as wide as the crawl shows: drawn from x = 50, the crawl takes source
// columns 50 to 259 onto the screen, room for 26 bytes. The English edition
// keeps every rule, so its lines are a blank and at most 25 letters: where
// the Korean says more than that, the English says less.
#pragma once
#include <array>

#include "flow/common/edition.h"
#include "flow/common/johab_text.h"

using PrologueTable = std::array<std::array<char, 30>, 32>;

inline constexpr int kPrologueX = 50;          // where each line is drawn
inline constexpr int kPrologueShownLast = 259;  // the last source column the crawl takes

template <johab_detail::Utf8Literal L>
consteval std::array<char, 30> prologue_line() {
  static_assert(L.text[0] == ' ', "a prologue line begins with a blank");
  static_assert(kPrologueX + johab_text_width(johab<L>) - 1 <= kPrologueShownLast,
                "a prologue line is wider than the crawl shows");
  return johab_slot<30, 11, 29, L>();
}

template <johab_detail::Utf8Literal L>
consteval std::array<char, 30> prologue_line_en() {
  static_assert(one_byte_only<L>(), "an English line holds one-byte characters only");
  return prologue_line<L>();
}

inline constexpr PrologueTable kPrologue = {
    prologue_line<" 서기 2150년.">(),
    prologue_line<" 인류는 별의 바다로 갔다.">(),
    prologue_line<" 먼 변방의 행성 톨바네.">(),
    prologue_line<" 그곳에 개척민이 내렸다.">(),
    prologue_line<" 푸른 하늘과 맑은 물,">(),
    prologue_line<" 사람들은 새 집을 지었다.">(),
    prologue_line<" 백 년의 평화가 이어졌다.">(),
    prologue_line<" 그러나 2251년 겨울,">(),
    prologue_line<" 하늘 끝에서 빛이 번졌다.">(),
    prologue_line<" 검은 함대가 나타났다.">(),
    prologue_line<" 그들은 말이 없었다.">(),
    prologue_line<" 도시는 하나씩 불탔고,">(),
    prologue_line<" 통신은 모두 끊어졌다.">(),
    prologue_line<" 남은 것은 작은 기지 하나.">(),
    prologue_line<" 그리고 낡은 전투기 한 대.">(),
    prologue_line<" 조종사의 이름은 한 별.">(),
    prologue_line<" 아무도 그를 믿지 않았다.">(),
    prologue_line<" 그러나 그는 알고 있었다.">(),
    prologue_line<" 적의 모선은 달 뒤에 있다.">(),
    prologue_line<" 그곳을 치면 길이 열린다.">(),
    prologue_line<" 연료는 이틀 분량뿐.">(),
    prologue_line<" 탄약도 넉넉하지 않았다.">(),
    prologue_line<" 기지의 사람들은 말했다.">(),
    prologue_line<" 돌아오지 못할 것이라고.">(),
    prologue_line<" 그는 웃으며 대답했다.">(),
    prologue_line<" 내일 아침에 다시 보자고.">(),
    prologue_line<" 엔진이 깨어나고,">(),
    prologue_line<" 활주로에 불이 켜졌다.">(),
    prologue_line<" 이제 마지막 싸움이다.">(),
    prologue_line<" 톨바네의 하늘을 위하여.">(),
    prologue_line<" 별빛을 향해 날아라.">(),
    prologue_line<" 지금, 출격한다!">(),
};

inline constexpr PrologueTable kPrologueEnglish = {
    prologue_line_en<" The year 2150.">(),
    prologue_line_en<" Humans went to the stars.">(),
    prologue_line_en<" The far planet Tolvane.">(),
    prologue_line_en<" Settlers landed there.">(),
    prologue_line_en<" Blue skies, clear water,">(),
    prologue_line_en<" people built new homes.">(),
    prologue_line_en<" A hundred years of peace.">(),
    prologue_line_en<" But in the winter of 2251">(),
    prologue_line_en<" a glow spread in the sky.">(),
    prologue_line_en<" A black fleet appeared.">(),
    prologue_line_en<" They said nothing.">(),
    prologue_line_en<" Cities burned one by one,">(),
    prologue_line_en<" and all contact was lost.">(),
    prologue_line_en<" One small base remained,">(),
    prologue_line_en<" and one old fighter.">(),
    prologue_line_en<" Its pilot was Han Byeol.">(),
    prologue_line_en<" Nobody believed him.">(),
    prologue_line_en<" But he knew:">(),
    prologue_line_en<" the moon hid their ship.">(),
    prologue_line_en<" Hit it and the way opens.">(),
    prologue_line_en<" Fuel for just two days.">(),
    prologue_line_en<" Ammunition was short too.">(),
    prologue_line_en<" At the base, people said">(),
    prologue_line_en<" he would never come back.">(),
    prologue_line_en<" He smiled and answered:">(),
    prologue_line_en<" \"See you in the morning.\"">(),
    prologue_line_en<" The engine came to life,">(),
    prologue_line_en<" the runway lit up.">(),
    prologue_line_en<" Now for the last battle.">(),
    prologue_line_en<" For the skies of Tolvane.">(),
    prologue_line_en<" Fly toward the starlight.">(),
    prologue_line_en<" Now he takes off!">(),
};

// The table the crawl draws.
inline const PrologueTable& prologue_table() { return edition_table(kPrologue, kPrologueEnglish); }
