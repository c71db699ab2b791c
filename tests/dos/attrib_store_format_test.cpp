// The file `.gpattrib`, as bytes: what is written reads back, and anything
// else reads as fewer entries or none.

#include <gtest/gtest.h>

#include <string>

#include "dos/attrib_store_format.h"

namespace gp {
namespace {

TEST(AttribStoreFormat, WrittenEntriesReadBackWithOddNames) {
  AttribEntries entries;
  entries["A.TXT"] = StoredAttrib{0x21, false, 0, 0, 0};
  entries["dir/with space/x"] = StoredAttrib{0x00, true, 1700000000, 123456789, 4096};
  entries["line\nbreak%and\x7f"] = StoredAttrib{0x06, true, -5, 0, 0};
  entries["12 34 named"] = StoredAttrib{0x00, true, 1700000000, 0, 7, true, 123456};
  EXPECT_EQ(ParseAttribStore(FormatAttribStore(entries)), entries);
}

// A file of the first version is read with its records, which name no file;
// in the present one each record has its inode number or '-'.
TEST(AttribStoreFormat, RecordsOfBothVersionsRead) {
  const AttribEntries v1 = ParseAttribStore("gleamypolish attributes 1\n00 1700000000 5 10 12 B\n");
  ASSERT_EQ(v1.size(), 1u);
  EXPECT_EQ(v1.begin()->first, "12 B");
  EXPECT_TRUE(v1.begin()->second.record);
  EXPECT_FALSE(v1.begin()->second.identified);

  const AttribEntries v2 = ParseAttribStore(
      "gleamypolish attributes 2\n00 1700000000 5 10 12 B\n00 1700000000 5 10 - C\n20 - D\n");
  ASSERT_EQ(v2.size(), 3u);
  EXPECT_EQ(v2.at("B"), (StoredAttrib{0x00, true, 1700000000, 5, 10, true, 12}));
  EXPECT_EQ(v2.at("C"), (StoredAttrib{0x00, true, 1700000000, 5, 10, false, 0}));
  EXPECT_EQ(v2.at("D"), (StoredAttrib{0x20, false, 0, 0, 0}));
}

// Whatever is in the file, it reads as some entries or none, never more
// than what is well formed.
TEST(AttribStoreFormat, MalformedFilesReadAsEmptyOrWithoutTheBadEntries) {
  const std::string good = "gleamypolish attributes 1\n20 - A\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t entries;
  } cases[] = {
      {"empty", "", 0},
      {"header only", "gleamypolish attributes 1\n", 0},
      {"another version", "gleamypolish attributes 3\n20 - A\n", 0},
      {"a record without its inode", "gleamypolish attributes 2\n00 1700000000 5 10\n", 0},
      {"header cut short", "gleamypolish attri", 0},
      {"last line cut short", good + "00 1700000000 5 10 B", 1},
      {"random bytes", std::string("\x93\x00\xff\x10garbage\n\n", 13), 0},
      {"bad fields", good + "zz - B\n00 x 0 0 C\n00 1 2000000000 0 D\n20 -\n20 - ../up\n20 - a//b\n",
       1},
      {"no newline after header", "gleamypolish attributes 1", 0},
  };
  for (const Case& k : cases) EXPECT_EQ(ParseAttribStore(k.bytes).size(), k.entries) << k.what;
}

}  // namespace
}  // namespace gp
