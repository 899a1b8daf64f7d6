// Captions: what the programs draw, as Unicode text with its screen times.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/johab.h"
#include "platform/captions/johab_unicode.h"

namespace {

using vpc::johab_code_point;
using vpc::johab_to_utf8;

// Code points of the standard Johab table (KS C 5601-1992 annex 3).
struct JohabCase {
  unsigned code;
  char32_t unicode;
  const char* what;
};

const JohabCase kJohabCases[] = {
    {0x8861, 0xAC00, "가, the first syllable"},
    {0x8862, 0xAC01, "각, final fill code + 1"},
    {0x8865, 0xAC04, "간"},
    {0x9061, 0xB098, "나"},
    {0xB4A1, 0xC57C, "야"},
    {0xB681, 0xC6B0, "우, medial code 20"},
    {0x8A81, 0xAD6C, "구"},
    {0xD3BD, 0xD7A3, "힣, the last syllable"},
    {0x8A95, 0xAD7F, "굿, a final from the second block"},
    {0x8841, 0x3131, "ㄱ alone"},
    {0xD041, 0x314E, "ㅎ alone"},
    {0x8461, 0x314F, "ㅏ alone"},
    {0x87A1, 0x3163, "ㅣ alone"},
    {0x8442, 0x3131, "final ㄱ alone"},
    {0x8444, 0x3133, "final ㄳ alone"},
    {0x845D, 0x314E, "final ㅎ alone"},
    {0x8441, 0x3164, "all fill codes"},
    {0x8872, 0xFFFD, "final code 18 is not assigned"},
    {0x8901, 0xFFFD, "medial code 8 is not assigned"},
    {0x8BE1, 0xFFFD, "medial code 31 is not assigned"},
    {0xD931, 0xFFFD, "a symbol code: initial field 22"},
    {0x8045, 0xFFFD, "initial code 0"},
    {0x8845, 0xFFFD, "an initial and a final without a vowel"},
};

TEST(JohabUnicode, StandardCodePointsDecode) {
  for (const JohabCase& c : kJohabCases) {
    EXPECT_EQ(johab_code_point(static_cast<unsigned char>(c.code >> 8), static_cast<unsigned char>(c.code & 0xFF)),
              c.unicode)
        << std::hex << c.code << " " << c.what;
  }
}

TEST(JohabUnicode, EverySyllableComesBackFromItsEncoding) {
  for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
    std::string utf8;
    vpc::append_utf8(utf8, cp);
    const auto johab = utf8_to_johab(utf8);
    ASSERT_TRUE(johab);
    ASSERT_EQ(johab_to_utf8(*johab), utf8) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(JohabUnicode, StringsMixAsciiAndSyllables) {
  EXPECT_EQ(johab_to_utf8(""), "");
  EXPECT_EQ(johab_to_utf8(" \x88\x61" "A"), " \xEA\xB0\x80" "A");  // " 가A"
  EXPECT_EQ(johab_to_utf8("A\x88"), "A\xEF\xBF\xBD");                // a lead byte at the end
}

}  // namespace
