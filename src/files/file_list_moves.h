#pragma once
// Moving the highlight through the file list and tagging, without drawing.
// Each keeps the cursor invariant: Top is on or before Current, and Current
// lies CurRow - 5 entries after Top, with CurRow within rows 5..20. Every one
// does nothing on an empty list.

#include "files/file_list.h"

namespace gp {

void MoveUp(FileList& list);
void MoveDown(FileList& list);
// To row 5 when below it; on row 5, Top and Current back by up to 15 entries.
void PageUp(FileList& list);
// To row 20 (or the last entry) when above it; on row 20, Top and Current
// forward by up to 15 entries.
void PageDown(FileList& list);
void MoveFirst(FileList& list);
void MoveLast(FileList& list);
// SPACE: toggles the tag of Current, then moves down (staying on the last).
void ToggleTagAndMoveDown(FileList& list);
// T: flips TagAllState, then tags every entry (true) or untags every entry.
void TagAll(FileList& list);

}  // namespace gp
