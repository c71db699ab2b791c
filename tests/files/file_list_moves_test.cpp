/*
 * Drives the cursor through lists of known length and checks the highlighted entry, its screen row
 * and the entry at the top of the window after the moves. The window runs from row 5 to row 20, so
 * it shows 16 entries and a page is 15 steps. Tagging is tested here too, as the space key tags
 * and moves in one call.
 */
#include "files/file_list_moves.h"

#include <gtest/gtest.h>

#include "files/file_list_fixture.h"

namespace gp {
namespace {

using test::Nth;

// Current must lie CurRow - 5 entries after Top.
void ExpectCursor(const FileList& list, int entry, int row, int topEntry) {
  // Nth counts from 1. Entry 40 on row 20 therefore needs top entry 40 - (20 - 5) = 25.
  EXPECT_EQ(list.Current, Nth(list, entry)) << "current entry";
  EXPECT_EQ(list.CurRow, row);
  EXPECT_EQ(list.Top, Nth(list, topEntry)) << "top entry";
}

// The first page moves the bar from row 5 to row 20 without scrolling; the second has to scroll by
// 15.
TEST(FileListMoves, PageDownThreeTimesThroughForty) {
  FileList list;
  test::FillList(list, 40);
  PageDown(list);
  ExpectCursor(list, 16, 20, 1);
  PageDown(list);
  ExpectCursor(list, 31, 20, 16);
  PageDown(list);  // only 9 remain
  ExpectCursor(list, 40, 20, 25);
  PageDown(list);  // on the last entry: nothing
  ExpectCursor(list, 40, 20, 25);
}

TEST(FileListMoves, PageUpToRowFiveThenByFifteen) {
  FileList list;
  test::FillList(list, 40);
  PageDown(list);
  PageDown(list);  // entry 31 on row 20, top 16
  for (int i = 0; i < 7; ++i) MoveUp(list);
  ExpectCursor(list, 24, 13, 16);
  MoveUp(list);
  ExpectCursor(list, 23, 12, 16);
  PageUp(list);  // from row 12: to row 5, no scrolling
  ExpectCursor(list, 16, 5, 16);
  PageUp(list);
  ExpectCursor(list, 1, 5, 1);
  PageUp(list);  // on the first entry: nothing
  ExpectCursor(list, 1, 5, 1);
}

TEST(FileListMoves, PageUpStopsAtTheFirstEntry) {
  FileList list;
  test::FillList(list, 40);
  // 15 steps reach row 20 and the other 5 scroll, which puts the top at entry 6.
  for (int i = 0; i < 20; ++i) MoveDown(list);  // entry 21 on row 20, top 6
  PageUp(list);
  ExpectCursor(list, 6, 5, 6);
  PageUp(list);  // fewer than 15 before: back to the first
  ExpectCursor(list, 1, 5, 1);
}

TEST(FileListMoves, UpDownScrollAtTheEdges) {
  FileList list;
  test::FillList(list, 20);
  MoveUp(list);
  ExpectCursor(list, 1, 5, 1);
  for (int i = 0; i < 16; ++i) MoveDown(list);
  ExpectCursor(list, 17, 20, 2);
  MoveLast(list);
  ExpectCursor(list, 20, 20, 5);
  MoveDown(list);
  ExpectCursor(list, 20, 20, 5);
  // 15 steps climb from row 20 to row 5 at entry 5, and the 16th scrolls to entry 4.
  for (int i = 0; i < 16; ++i) MoveUp(list);
  ExpectCursor(list, 4, 5, 4);
  MoveFirst(list);
  ExpectCursor(list, 1, 5, 1);
}

// The tag must flip even though there is no next entry to move to.
TEST(FileListMoves, SpaceOnTheLastEntryTogglesAndStays) {
  FileList list;
  test::FillList(list, 3);
  MoveLast(list);
  ToggleTagAndMoveDown(list);
  ExpectCursor(list, 3, 7, 1);
  EXPECT_TRUE(list.Current->Tagged);
  EXPECT_EQ(list.TaggedCount, 1);
  EXPECT_EQ(list.TaggedSize, 300);
  ToggleTagAndMoveDown(list);
  EXPECT_FALSE(list.Current->Tagged);
  EXPECT_EQ(list.TaggedCount, 0);
  EXPECT_EQ(list.TaggedSize, 0);
}

TEST(FileListMoves, TagAllThenUntagAll) {
  FileList list;
  test::FillList(list, 10);
  for (int i = 0; i < 3; ++i) ToggleTagAndMoveDown(list);
  ASSERT_EQ(list.TaggedCount, 3);
  // TagAll sets tags and does not flip them: flipping would leave 7 of the 10 tagged. The second
  // call clears them because TagAllState is now on. The sizes 100 to 1000 add up to 5500.
  TagAll(list);
  EXPECT_TRUE(list.TagAllState);
  EXPECT_EQ(list.TaggedCount, 10);
  EXPECT_EQ(list.TaggedSize, list.TotalSize);
  EXPECT_EQ(list.TotalSize, 5500);
  TagAll(list);
  EXPECT_FALSE(list.TagAllState);
  EXPECT_EQ(list.TaggedCount, 0);
  EXPECT_EQ(list.TaggedSize, 0);
  for (const FileEntry* e = list.Head; e != nullptr; e = e->Next) EXPECT_FALSE(e->Tagged);
}

// On an empty list TagAll must not turn TagAllState on, or the next call would start by untagging.
TEST(FileListMoves, EmptyListIgnoresEveryMove) {
  FileList list;
  HomeCursor(list);
  MoveUp(list);
  MoveDown(list);
  PageUp(list);
  PageDown(list);
  MoveFirst(list);
  MoveLast(list);
  ToggleTagAndMoveDown(list);
  TagAll(list);
  EXPECT_EQ(list.Current, nullptr);
  EXPECT_EQ(list.CurRow, 5);
  EXPECT_FALSE(list.TagAllState);
  EXPECT_EQ(list.TaggedCount, 0);
}

}  // namespace
}  // namespace gp
