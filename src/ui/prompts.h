#pragma once
// The one-line prompts of the message box and the 15-character line editor.

#include <optional>
#include <string>
#include <string_view>

#include "ui/colors.h"

namespace gp {

struct Machine;

namespace prompt {
inline constexpr int CreateDir = 1, RemoveDir = 2, ChangeDrive = 3, CopyDrive = 4, CheckDrive = 5;
}

// Kinds 1..5; the cursor is left after the colon.
void ShowPrompt(Pen pen, int kind);

inline constexpr int kEditFieldLength = 15;

// Edits `field` (exactly 15 characters, blank-padded) in place at (column,
// row) in the role, drawn in the colour mode crtColor; returns 13 (RETURN)
// or 27 (ESC). indicator 1 or 2 shows "Insert" at its place. restoreText is
// what Ctrl-R brings back; only the rename dialogue's edit has one, and
// without one Ctrl-R does nothing.
int EditLine(Machine& m, bool crtColor, std::string& field, int column, int row, ColorRole role,
             int indicator, std::optional<std::string_view> restoreText);

}  // namespace gp
