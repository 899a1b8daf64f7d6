// A value the user gave is echoed in a message as one line: control
// characters in it show escaped, so no value can add a line of its own or
// hide part of one.
#include <algorithm>
#include <string>

#include "host/util/one_line.h"
#include "tests/support.h"

namespace {

TEST(OneLine, EscapesControlCharactersAndKeepsEverythingElse) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain /path/to a file", "plain /path/to a file"},
      {"two\nlines", "two\\nlines"},
      {"tab\there\r", "tab\\there\\r"},
      {"\x1B[31mred", "\\x1B[31mred"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"del\x7F", "del\\x7F"},
      {"caf\xC3\xA9 \xED\x95\x9C", "caf\xC3\xA9 \xED\x95\x9C"},  // UTF-8 stands as it is
      {"csi\xC2\x9B" "2J", "csi\\xC2\\x9B2J"},               // but not its control characters
      {"bin\xFF\xC3", "bin\\xFF\\xC3"},                        // nor bytes that are no UTF-8
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(vpc::one_line(c.in), c.out) << c.in;
}

TEST(OneLine, EchoedValuesInTheProgramsAndQztoolStayOnOneLine) {
  ScopedWorkDir dir;
  const std::string nl = "$'a\\nb'";
  for (const std::string& command : {std::string(QZ_INTRO_BIN) + " --video=headless --opl=" + nl + " QZ",
                                    std::string(QZ_INTRO_BIN) + " --video=headless --data=" + nl + " QZ",
                                    std::string(QZ_QZTOOL_BIN) + " song info " + nl}) {
    SCOPED_TRACE(command);
    const ShellResult r = run_shell("bash -c \"" + command + "\"");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("a\\nb"), std::string::npos) << r.err;
  }
}

}  // namespace
