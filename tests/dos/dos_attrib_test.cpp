#include <gtest/gtest.h>

#include <string>

#include "dos/dos_attrib.h"

namespace gp {
namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// What Samba 4.17 wrote for a file with the archive attribute.
const std::string kSamba417 =
    Bytes({0x00, 0x00, 0x05, 0x00, 0x05, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00,
           0x20, 0x00, 0x00, 0x00, 0x66, 0x03, 0x82, 0x22, 0x0b, 0x92, 0xdd, 0x01});
constexpr std::uint64_t kSambaCreate = 0x01dd920b22820366ull;

TEST(DosAttrib, ParsesTheTextForm) {
  struct Case {
    std::string raw;
    std::uint32_t attrib;
  } cases[] = {
      {std::string("0x20\0", 5), 0x20},
      {"0x21", 0x21},
      {std::string("21\0", 3), 0x21},
      {"0X2", 0x02},
      {"0x0", 0x00},
      {"0x80000027", 0x80000027},
  };
  for (const Case& c : cases) {
    auto v = ParseDosAttrib(c.raw);
    ASSERT_TRUE(v) << c.raw;
    EXPECT_EQ(v->attrib, c.attrib) << c.raw;
    EXPECT_FALSE(v->binary);
  }
}

TEST(DosAttrib, MalformedValuesReadAsNothingStored) {
  std::string cases[] = {
      "",
      std::string("\0", 1),
      "0x",
      "zz",
      "0x123456789",
      "0x20 ",
      std::string("0x20\0\x07", 6),                             // no room for a version
      Bytes({0x00, 0x00, 0x06, 0x00, 0x06, 0x00, 0x00, 0x00}),  // version 6
      Bytes({0x00, 0x00, 0x05, 0x00, 0x04, 0x00, 0x00, 0x00}),  // versions disagree
      kSamba417.substr(0, 23),                                  // record cut short
      Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}),  // version 0
  };
  for (const std::string& raw : cases) EXPECT_FALSE(ParseDosAttrib(raw)) << testing::PrintToString(raw);
}

TEST(DosAttrib, ParsesSambaBinaryRecords) {
  auto v = ParseDosAttrib(kSamba417);
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->binary);
  EXPECT_EQ(v->version, 5);
  EXPECT_EQ(v->attrib, 0x20u);
  EXPECT_TRUE(v->hasCreateTime);
  EXPECT_EQ(v->createTime, kSambaCreate);

  // Every version, after a non-empty text ("0x21", NUL, pad, versions, pad
  // to 4: the record starts at 12).
  struct Case {
    int version, length, attribAt, createAt;
  } cases[] = {{1, 40, 0, 24}, {2, 52, 4, 28}, {3, 44, 4, 28}, {4, 24, 4, 16}, {5, 16, 4, 8}};
  for (const Case& c : cases) {
    std::string raw = std::string("0x21\0", 5) + Bytes({0, c.version, 0, c.version, 0, 0, 0});
    ASSERT_EQ(raw.size(), 12u);
    std::string record(static_cast<std::size_t>(c.length), '\0');
    record[0] = 0x11;  // valid flags (v3..v5): attribute word and creation time
    record[static_cast<std::size_t>(c.attribAt)] = 0x23;
    record[static_cast<std::size_t>(c.createAt)] = 0x42;
    v = ParseDosAttrib(raw + record);
    ASSERT_TRUE(v) << c.version;
    EXPECT_EQ(v->version, c.version);
    EXPECT_EQ(v->attrib, 0x23u) << c.version;
    EXPECT_EQ(v->createTime, 0x42u) << c.version;
  }
}

TEST(DosAttrib, WritesTextWhereTextOrNothingWas) {
  EXPECT_EQ(BuildDosAttrib(std::nullopt, 0x20, false), std::string("0x20\0", 5));
  EXPECT_EQ(BuildDosAttrib(std::nullopt, 0xFF, false),
            std::string("0x27\0", 5));  // no directory or volume bit
  auto text = ParseDosAttrib("0x21");
  EXPECT_EQ(BuildDosAttrib(text, 0x00, false), std::string("0x0\0", 4));
  EXPECT_EQ(BuildDosAttrib(text, 0x03, true), std::string("0x3\0", 4));
}

TEST(DosAttrib, WritesAFreshVersionFiveRecordWhereABinaryOneWas) {
  auto old = ParseDosAttrib(kSamba417);
  ASSERT_TRUE(old);
  // The same bits give back exactly what Samba wrote.
  EXPECT_EQ(BuildDosAttrib(old, 0x20, false), kSamba417);

  std::string cleared = BuildDosAttrib(old, 0x01, false);
  auto back = ParseDosAttrib(cleared);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version, 5);
  EXPECT_EQ(back->attrib, 0x01u);
  EXPECT_EQ(back->createTime, kSambaCreate);

  // Other bits of the word survive; the directory bit follows the file type.
  std::string v3 = Bytes({0x00, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00});
  std::string record(44, '\0');
  record[4] = 0x30;  // directory | archive
  record[5] = 0x08;  // 0x800, compressed
  v3 += record;      // valid flags 0: no creation time
  old = ParseDosAttrib(v3);
  ASSERT_TRUE(old);
  back = ParseDosAttrib(BuildDosAttrib(old, 0x02, false));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->attrib, 0x802u);
  EXPECT_FALSE(back->hasCreateTime);
  back = ParseDosAttrib(BuildDosAttrib(old, 0x02, true));
  EXPECT_EQ(back->attrib, 0x812u);
}

}  // namespace
}  // namespace gp
