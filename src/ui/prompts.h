#pragma once
// The one-line prompts of the message box and the 15-character line editor.

#include <optional>
#include <string>
#include <string_view>

#include "ui/colors.h"

namespace gp {

struct Machine;

// The prompts, by what they ask (prompt::CreateDir ...).
enum class PromptKind { CreateDir, RemoveDir, ChangeDrive, CopyDrive, CheckDrive };
namespace prompt {
using enum PromptKind;
}

// The cursor is left after the colon.
void ShowPrompt(Pen pen, PromptKind kind);

inline constexpr int kEditFieldLength = 15;

// The key that ended an edit.
enum class EditEnd { Return, Esc };

// Where an edit shows "Insert" while insert mode is on: nowhere, in the
// message box, or on the directory screen's legend.
enum class InsertIndicator { None, MessageBox, Legend };

// Edits `field` (exactly 15 characters, blank-padded) in place at (column,
// row) in the role, drawn in the colour mode crtColor, until RETURN or ESC.
// restoreText is what Ctrl-R brings back; only the rename dialogue's edit
// has one, and without one Ctrl-R does nothing.
EditEnd EditLine(Machine& m, bool crtColor, std::string& field, int column, int row, ColorRole role,
                 InsertIndicator indicator, std::optional<std::string_view> restoreText);

}  // namespace gp
