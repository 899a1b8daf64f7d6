// Resource packs on disk and in memory, and the pack writer behind them.
#include <dirent.h>

#include <fstream>

#include "engine/resource/pack.h"
#include "tests/support.h"
#include "tools/lib/pack_writer.h"

namespace {

// Pack bytes include zeros, so both helpers copy by length and not up to a terminator.
std::string str(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::vector<std::uint8_t> vec(const std::string& s) { return {s.begin(), s.end()}; }

// Counts directory entries, so ".", ".." and the descriptor that opendir itself holds are
// included. They add the same to each call, so results are for comparing with one another, not for
// reading as a number of files.
int open_descriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

TEST(Pack, TheEighteenByteExample) {
  ScopedWorkDir dir;
  const auto bytes = qz::build_pack({vec("abc"), vec("Z")});
  ASSERT_TRUE(bytes) << bytes.why();
  // Two header bytes (the second is the count) and two 4-byte offsets put the first entry at 2 + 2
  // * 4 = 10. Its 2-byte length and "abc" bring the second to 15, and that one ends at 15 + 2 + 1
  // = 18. The explicit length keeps the zero bytes; "abc" is a literal of its own because a, b and
  // c would otherwise continue the hex escape.
  EXPECT_EQ(str(*bytes), std::string("\x00\x02\x0A\x00\x00\x00\x0F\x00\x00\x00\x03\x00" "abc" "\x01\x00Z", 18));
  dir.write("P.IMG", str(*bytes));
  EXPECT_EQ(pack_file_length("P.IMG"), 18u);
  // Written as P.IMG, asked for as p.img: the lookup must not depend on case.
  EXPECT_EQ(pack_count("p.img"), 2);
  EXPECT_EQ(pack_offset("P.IMG", 1), 15u);
  EXPECT_EQ(str(*pack_load_entry("P.IMG", 0)), "abc");  // without the length word
  EXPECT_EQ(str(*pack_load_entry("P.IMG", 1)), "Z");
  const BlockPtr whole = pack_load_file("P.IMG");
  ASSERT_TRUE(whole);
  EXPECT_EQ(pack_mem_count(*whole), 2);
  EXPECT_EQ(pack_mem_offset(*whole, 1), 15u);
  EXPECT_EQ(*pack_mem_entry(*whole, 0), 'a');
}

TEST(Pack, EntriesOutsideThePackGiveNullAndLeaveNoFileOpen) {
  ScopedWorkDir dir;
  dir.write("EMPTY.IMG", str(*qz::build_pack({})));
  dir.write("THREE.IMG", str(*qz::build_pack({vec("a"), std::nullopt, vec("c")})));
  // One entry, and the bytes after its table slot read as a slot that names
  // it: index 1 (= the count) would load it if the count were not checked.
  dir.write("ONE.IMG", std::string("\x00\x01\x0A\x00\x00\x00\x0A\x00\x00\x00\x01\x00x", 13));
  ASSERT_TRUE(pack_load_entry("ONE.IMG", 0));
  // Taken after a load that worked, so only the failing loads below lie between the two counts,
  // and a file left open by one of them would raise the second.
  const int fds = open_descriptors();
  struct Case {
    const char* file;
    std::int16_t index;
  };
  for (const Case c : {Case{"EMPTY.IMG", 0}, Case{"THREE.IMG", 3}, Case{"ONE.IMG", 1}, Case{"THREE.IMG", -1}, Case{"THREE.IMG", 1},
                       Case{"MISSING.IMG", 0}}) {
    EXPECT_EQ(pack_load_entry(c.file, c.index), nullptr) << c.file << " " << c.index;
  }
  EXPECT_EQ(open_descriptors(), fds);
  EXPECT_EQ(pack_count("MISSING.IMG"), 0);
  EXPECT_EQ(pack_header_byte("MISSING.IMG"), 0);
  EXPECT_EQ(pack_file_length("MISSING.IMG"), 0u);
  EXPECT_EQ(pack_load_file("MISSING.IMG"), nullptr);
}

TEST(Pack, SharedOffsetsLargeEntriesAndLargeFiles) {
  ScopedWorkDir dir;
  // Two slots naming one entry.
  std::string shared = std::string("\x00\x02\x0A\x00\x00\x00\x0A\x00\x00\x00\x02\x00xy", 14);
  dir.write("SHARED.IMG", shared);
  EXPECT_EQ(str(*pack_load_entry("SHARED.IMG", 1)), "xy");
  EXPECT_EQ(str(*pack_load_entry("SHARED.IMG", 0)), "xy");
  // The largest entry, and a file past what one block holds.
  std::vector<std::uint8_t> big(65535, 7);
  // Unlike its neighbours, so a load that loses or shifts the tail is noticed.
  big[65534] = 9;
  dir.write("BIG.IMG", str(*qz::build_pack({big, std::vector<std::uint8_t>(4459, 1)})));
  EXPECT_EQ(pack_file_length("BIG.IMG"), 2u + 8 + 2 + 65535 + 2 + 4459);
  const BlockPtr e = pack_load_entry("BIG.IMG", 0);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->size(), 65535u);
  EXPECT_EQ(e->back(), 9);
  // The file has 70008 bytes and the block takes the first 64000. Entry 0 starts at 10 and would
  // end at 10 + 2 + 65535 = 65547, which is where entry 1 starts.
  const BlockPtr whole = pack_load_file("BIG.IMG");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 64000u);
  EXPECT_EQ(pack_mem_entry(*whole, 0), nullptr);  // runs past the block
  EXPECT_EQ(pack_mem_entry(*whole, 1), nullptr);  // lies beyond it
  EXPECT_EQ(pack_mem_entry(*whole, 200), nullptr);
  // One more than the 2-byte length word can say; likewise 256 entries are one more than the count
  // byte can.
  const auto too_long = qz::build_pack({vec("a"), std::vector<std::uint8_t>(65536)});
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.why(), "entry 1 is longer than 65535 bytes");
  const auto too_many = qz::build_pack(std::vector<qz::PackEntry>(256));
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.why(), "a pack holds at most 255 entries");
}

TEST(Pack, TruncatedEntryGivesNull) {
  ScopedWorkDir dir;
  dir.write("CUT.IMG", std::string("\x00\x01\x06\x00\x00\x00\x05\x00" "ab", 10));  // says 5, holds 2
  EXPECT_EQ(pack_load_entry("CUT.IMG", 0), nullptr);
  dir.write("FAR.IMG", std::string("\x00\x01\xFF\xFF\x00\x00", 6));  // offset past the end
  EXPECT_EQ(pack_load_entry("FAR.IMG", 0), nullptr);
}

TEST(PackTool, BuildListExtractRoundTripsByteForByte) {
  ScopedWorkDir dir;
  std::string image = std::string("\x03\x00\x02\x00", 4) + "ABCDEF";
  dir.write("one.img", image);
  dir.write("two.bin", std::string("MThd\x00\x00\x00\x06", 8));
  const std::string tool = QZ_QZTOOL_BIN;
  // The "-" takes up index 1 with nothing in it, which is why extracting index 1 must fail at the
  // end.
  ASSERT_EQ(std::system((tool + " pack build out.img one.img - two.bin").c_str()), 0);
  ASSERT_EQ(std::system((tool + " pack list out.img > list.txt").c_str()), 0);
  std::ifstream list("list.txt");
  const std::string text((std::istreambuf_iterator<char>(list)), {});
  EXPECT_NE(text.find("Image 3 x 2"), std::string::npos) << text;
  EXPECT_NE(text.find("song"), std::string::npos) << text;
  for (const char* index : {"0", "2"}) {
    ASSERT_EQ(std::system((tool + " pack extract out.img " + index + " back" + index).c_str()), 0);
  }
  std::ifstream b0("back0", std::ios::binary), b2("back2", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(b0)), {}), image);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(b2)), {}), std::string("MThd\x00\x00\x00\x06", 8));
  EXPECT_NE(std::system((tool + " pack extract out.img 1 empty 2>/dev/null").c_str()), 0);
}

}  // namespace
