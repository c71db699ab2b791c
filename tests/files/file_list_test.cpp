/*
 * Exercises the file list's model in memory: the size text, the newest-first ordering, and the
 * doubly linked chain with its tags and totals. Entries are built with packed times, sorted into a
 * chain by ChainNewestFirst, adopted by a FileList, and then unlinked, tagged or taken away. Some
 * tests hold raw pointers to entries across these steps, so they also require that records stay at
 * their addresses while the chain changes.
 */
#include "files/file_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_list_fixture.h"

namespace gp {
namespace {

using test::Entry;
using test::Names;
using test::Packed;

TEST(FormatGrouped, FieldOfElevenCharacters) {
  struct Case {
    std::uint64_t value;
    const char* text;
  };
  // The unit is the smallest whose rounded-up value fits the field. 10,239,998,976 is exactly
  // 9,999,999 x 1,024, which fits with its K; one byte more rounds up to 10,000,000 K, a character
  // too wide, so it becomes 9,766 M.
  const Case cases[] = {
      {0, "          0"},
      {5, "          5"},
      {999, "        999"},
      {1000, "      1,000"},
      {1'000'000, "  1,000,000"},
      {123'456'789, "123,456,789"},
      {999'999'999, "999,999,999"},
      // From here on the grouped digits would need 13 characters: binary
      // units, rounded up.
      {1'000'000'000, "  976,563 K"},
      {2'147'483'648ULL, "2,097,152 K"},
      {10'239'998'976ULL, "9,999,999 K"},
      {10'239'998'977ULL, "    9,766 M"},
      {21'474'836'480ULL, "   20,480 M"},
      {UINT64_MAX, "   16,384 P"},
  };
  for (const Case& c : cases) {
    const std::string text = FormatGrouped(c.value);
    EXPECT_EQ(text, c.text) << "value " << c.value;
    EXPECT_EQ(text.size(), 11u) << "value " << c.value;
  }
}

TEST(ChainNewestFirst, OrdersByTimeDescendingLaterFoundFirstAnd2044Last) {
  const PackedTime t1990 = Packed(1990, 6, 1, 12, 0);
  const PackedTime t2001 = Packed(2001, 3, 4, 5, 6);
  // The year field is 2044 - 1980 = 64, which shifted by 9 reaches bit 15 of the date and so bit
  // 31 of the packed value.
  const PackedTime t2044 = Packed(2044, 1, 1, 0, 0);  // top bit set: compares lowest
  ASSERT_LT(SignedTime(t2044), 0);
  FileEntries found = {
      Entry("OLD.TXT", 1, t1990),   Entry("SAME1.TXT", 2, t2001),   Entry("FUTURE.TXT", 3, t2044),
      Entry("SAME2.TXT", 4, t2001), Entry("NEW.TXT", 5, t2001 + 1),
  };
  FileChain chain = ChainNewestFirst(std::move(found));
  EXPECT_EQ(Names(chain.Head),
            (std::vector<std::string>{"NEW.TXT", "SAME2.TXT", "SAME1.TXT", "OLD.TXT", "FUTURE.TXT"}));
  // Prev and Next are mutual and Head has no predecessor.
  EXPECT_EQ(chain.Head->Prev, nullptr);
  int n = 0;
  for (const FileEntry* e = chain.Head; e != nullptr; e = e->Next, ++n) {
    if (e->Next != nullptr) {
      EXPECT_EQ(e->Next->Prev, e);
    }
  }
  EXPECT_EQ(n, 5);
  EXPECT_EQ(chain.Entries.size(), 5u);
}

TEST(ChainNewestFirst, EmptyFoundGivesNoEntries) {
  FileChain chain = ChainNewestFirst({});
  EXPECT_EQ(chain.Head, nullptr);
  EXPECT_TRUE(chain.Entries.empty());
}

TEST(FileList, UnlinkKeepsTheChainAndOtherEntriesInPlace) {
  FileList list;
  test::FillList(list, 4);  // F1 F2 F3 F4
  FileEntry* f1 = list.Head;
  FileEntry* f3 = f1->Next->Next;
  UnlinkEntry(list, f1->Next);  // a middle entry
  EXPECT_EQ(Names(list.Head), (std::vector<std::string>{"F1.TXT", "F3.TXT", "F4.TXT"}));
  EXPECT_EQ(f3->Prev, f1);
  UnlinkEntry(list, f1);  // the head
  EXPECT_EQ(list.Head, f3);
  EXPECT_EQ(f3->Prev, nullptr);
  UnlinkEntry(list, f3->Next);  // the last
  EXPECT_EQ(Names(list.Head), (std::vector<std::string>{"F3.TXT"}));
  UnlinkEntry(list, f3);
  EXPECT_EQ(list.Head, nullptr);
  // Freeing must also work on a chain already emptied by unlinking, and it leaves no cursor
  // pointer behind.
  FreeFileList(list);
  EXPECT_EQ(list.Current, nullptr);
  EXPECT_EQ(list.Top, nullptr);
}

TEST(FileList, TagTotalsAndResets) {
  FileList list;
  test::FillList(list, 3);
  FileEntry& f2 = *list.Head->Next;
  SetTag(list, f2, true);
  SetTag(list, f2, true);  // already tagged: counted once
  EXPECT_EQ(list.TaggedCount, 1);
  EXPECT_EQ(list.TaggedSize, 200);
  SetTag(list, f2, false);
  EXPECT_EQ(list.TaggedCount, 0);
  EXPECT_EQ(list.TaggedSize, 0);

  // The four flags are set first so that the reset has something to clear and NoneTagged something
  // to keep.
  list.TagAllState = list.ExitRequested = list.GdsMode = list.NoneTagged = true;
  ResetListFlags(list);
  EXPECT_FALSE(list.TagAllState || list.ExitRequested || list.GdsMode);
  EXPECT_TRUE(list.NoneTagged);  // set afresh before every batch, not reset here
  // FillList left three files of 100 + 200 + 300 = 600 bytes in the totals, so there is something
  // to reset.
  ResetTotals(list);
  EXPECT_EQ(list.FileCount + list.TaggedCount, 0);
  EXPECT_EQ(list.TotalSize + list.TaggedSize, 0);
}

TEST(FileList, SetAsideAndBringBack) {
  FileList list;
  test::FillList(list, 2);
  FileEntry* head = list.Head;
  FileChain aside = TakeChain(list);
  EXPECT_EQ(list.Head, nullptr);
  AdoptChain(list, std::move(aside));
  EXPECT_EQ(list.Head, head);  // same records, not copies
  EXPECT_EQ(Names(list.Head), (std::vector<std::string>{"F1.TXT", "F2.TXT"}));
}

TEST(FixedText, CutsAtItsCapacity) {
  // Fifteen characters go in and the first twelve stay; the rest is dropped.
  FixedText<12> t("ABCDEFGH.TXTXYZ");
  EXPECT_EQ(t.View(), "ABCDEFGH.TXT");
  t.Assign("");
  EXPECT_TRUE(t.Empty());
}

}  // namespace
}  // namespace gp
