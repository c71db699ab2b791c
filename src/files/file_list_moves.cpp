/*
 * Moves the highlight and sets tags by following the links from the current entry. Current, CurRow
 * and Top must agree: Top lies CurRow - 5 links before Current, so each step changes either the
 * row or Top. An empty list is left as it is.
 */
#include "files/file_list_moves.h"

namespace gp {

namespace {
constexpr int kPageStep = kListRows - 1;  // 15: one row of the old page stays
}

void MoveUp(FileList& list) {
  if (list.Current == nullptr || list.Current->Prev == nullptr) return;
  if (list.CurRow > kFirstListRow)
    --list.CurRow;
  else
    list.Top = list.Top->Prev;
  list.Current = list.Current->Prev;
}

void MoveDown(FileList& list) {
  if (list.Current == nullptr || list.Current->Next == nullptr) return;
  if (list.CurRow < kLastListRow)
    ++list.CurRow;
  else
    list.Top = list.Top->Next;
  list.Current = list.Current->Next;
}

void PageUp(FileList& list) {
  if (list.Current == nullptr || list.Current->Prev == nullptr) return;
  // Below the top row, the highlight first climbs to row 5 without scrolling.
  if (list.CurRow > kFirstListRow) {
    while (list.CurRow > kFirstListRow && list.Current->Prev != nullptr) {
      list.Current = list.Current->Prev;
      --list.CurRow;
    }
    return;
  }
  for (int i = 0; i < kPageStep && list.Current->Prev != nullptr && list.Top->Prev != nullptr; ++i) {
    list.Current = list.Current->Prev;
    list.Top = list.Top->Prev;
  }
}

void PageDown(FileList& list) {
  if (list.Current == nullptr || list.Current->Next == nullptr) return;
  if (list.CurRow < kLastListRow) {
    while (list.CurRow < kLastListRow && list.Current->Next != nullptr) {
      list.Current = list.Current->Next;
      ++list.CurRow;
    }
    return;
  }
  // With 20 entries and entry 15 on row 20, four steps reach entry 19 and the row stays.
  for (int i = 0; i < kPageStep && list.Current->Next != nullptr; ++i) {
    list.Current = list.Current->Next;
    list.Top = list.Top->Next;
  }
}

void MoveFirst(FileList& list) {
  if (list.Current == nullptr || list.Current->Prev == nullptr) return;
  HomeCursor(list);
}

// Stepping through MoveDown fills the rows before scrolling, so three entries end on row 7.
void MoveLast(FileList& list) {
  if (list.Current == nullptr) return;
  while (list.Current->Next != nullptr) MoveDown(list);
}

void ToggleTagAndMoveDown(FileList& list) {
  if (list.Current == nullptr) return;
  // Tagged before the move, which changes Current.
  SetTag(list, *list.Current, !list.Current->Tagged);
  MoveDown(list);
}

void TagAll(FileList& list) {
  if (list.Head == nullptr) return;
  list.TagAllState = !list.TagAllState;
  for (FileEntry* e = list.Head; e != nullptr; e = e->Next) SetTag(list, *e, list.TagAllState);
}

}  // namespace gp
