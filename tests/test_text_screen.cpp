// Mode 3's text screen: a mode set blanks it, the BIOS teletype writes at
// the cursor (CR, LF, BS, wrap at column 80, scroll at row 25) and DOS
// console output reaches it with each line end as CR LF.
#include "pc/dos/dos.h"
#include "tests/support.h"

namespace {

class TextScreenTest : public MachineTest {
 protected:
  std::string row(int r) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(m().vga.text[(r * 80 + c) * 2]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  void type(const std::string& s) {
    for (const char c : s) m().vga.teletype(static_cast<std::uint8_t>(c));
  }
};

TEST_F(TextScreenTest, AModeSetBlanksEveryCellInAttributeSeven) {
  type("dirt");
  m().vga.set_mode(vpc::VideoMode::text);
  for (std::size_t i = 0; i < m().vga.text.size(); i += 2) {
    ASSERT_EQ(m().vga.text[i], ' ');
    ASSERT_EQ(m().vga.text[i + 1], 0x07);
  }
  EXPECT_EQ(m().vga.cursor_row, 0);
  EXPECT_EQ(m().vga.cursor_column, 0);
}

TEST_F(TextScreenTest, TheTeletypeTakesControlsWrapsAndScrolls) {
  type("ab\rX\n\rline two\b\bO");
  EXPECT_EQ(row(0), "Xb");
  EXPECT_EQ(row(1), "line tOo");
  m().vga.set_mode(vpc::VideoMode::text);
  type(std::string(85, 'w'));  // wraps after column 79
  EXPECT_EQ(row(0), std::string(80, 'w'));
  EXPECT_EQ(row(1), "wwwww");
  for (int i = 2; i <= 25; ++i) type("\r\nrow " + std::to_string(i));
  EXPECT_EQ(row(0), "wwwww");  // the first row went off the top
  EXPECT_EQ(row(23), "row 24");
  EXPECT_EQ(row(24), "row 25");
  EXPECT_EQ(m().vga.cursor_row, 24);
}

TEST_F(TextScreenTest, ConsoleOutputWritesLinesFromTheLeft) {
  m().vga.set_mode(vpc::VideoMode::text);
  vpc::dos_write_console("one\ntwo\n");  // also to this test's standard output
  EXPECT_EQ(row(0), "one");
  EXPECT_EQ(row(1), "two");
  EXPECT_EQ(m().vga.cursor_row, 2);
  EXPECT_EQ(m().vga.cursor_column, 0);
}

}  // namespace
