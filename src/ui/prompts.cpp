/*
 * Asks the user for a short text: ShowPrompt writes the question, and EditLine then runs a key
 * loop over a blank-padded field until Return or ESC. Each other key changes the field, the cursor
 * position or the insert mode, after which the whole field is drawn again and the cursor put back.
 * The text is edited in the caller's own string, so changes stay in it even when the user ends
 * with ESC.
 */
#include "ui/prompts.h"

#include <array>

#include "term/screen.h"
#include "ui/colors.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// By PromptKind.
constexpr std::array<std::string_view, 5> kPrompts{{
    "Enter Name of Directory to Create",
    "Enter Name of Directory to Remove",
    "Enter Letter of Drive to Change to",
    "Enter Letter of Drive to Copy to",
    "Enter Letter of Drive to Check",
}};

struct IndicatorPlace {
  int col, row;
  ColorRole role;
};

// Where the insert indicator goes, by InsertIndicator.
constexpr std::array<IndicatorPlace, 3> kIndicators{
    {{0, 0, ColorRole::Normal}, {63, 16, ColorRole::BoxText}, {25, 19, ColorRole::LegendText}}};

void ShowIndicator(Pen pen, InsertIndicator indicator, bool insert) {
  // Leaves before the table is read: the entry for None is only a filler that keeps the others at
  // their index, and its place 0, 0 is not on the screen.
  if (indicator == InsertIndicator::None) return;
  const IndicatorPlace& at = kIndicators[static_cast<std::size_t>(indicator)];
  SetColor(pen, at.role);
  pen.con.GotoXY(at.col, at.row);
  pen.con.Write(insert ? "Insert" : "      ");
}

void DrawField(Pen pen, const std::string& field, int column, int row, ColorRole role) {
  SetColor(pen, role);
  pen.con.GotoXY(column, row);
  // Raw glyphs: a stored control character must not move the cursor.
  pen.con.WriteGlyphs(field);
}

}  // namespace

void ShowPrompt(Pen pen, PromptKind kind) {
  SetColor(pen, ColorRole::BoxText);
  // This kind draws no box of its own and writes on row 10; the others get the message box and
  // write on its first inner row.
  if (kind == prompt::CheckDrive) {
    pen.con.GotoXY(17, 10);
  } else {
    DrawMessageBox(pen);
    pen.con.GotoXY(17, 13);
  }
  pen.con.Write(kPrompts[static_cast<std::size_t>(kind)]);
  pen.con.Write(" (");
  SetColor(pen, ColorRole::BoxEmphasis);
  pen.con.Write("ESC");
  SetColor(pen, ColorRole::BoxText);
  pen.con.Write(" to abort):");
}

EditEnd EditLine(Machine& m, bool crtColor, std::string& field, int column, int row, ColorRole role,
                 InsertIndicator indicator, std::optional<std::string_view> restoreText) {
  constexpr int n = kEditFieldLength;
  const Pen pen{m.con, crtColor};
  field.resize(n, ' ');
  // Twelve characters at most, so the cursor after a restore stands at 13 or before, inside the
  // field.
  const std::string restore(restoreText.value_or("").substr(0, 12));
  bool insert = false;
  int pos = 1;
  DrawField(pen, field, column, row, role);
  pen.con.GotoXY(column, row);

  // The field's characters as positions 1..15.
  auto at = [&field](int i) -> char& { return field[static_cast<std::size_t>(i - 1)]; };
  // Closes the gap by moving the rest one place left and blanks the last position, so the length
  // never changes.
  auto deleteAt = [&](int from) {
    for (int i = from; i < n; ++i) at(i) = at(i + 1);
    at(n) = ' ';
  };

  for (;;) {
    // Typed capitals arrive in lower case, which keeps them apart from the scan codes below: a
    // typed G would otherwise be 71, the code of Home. KeyUpper turns them back when they are
    // stored.
    PcKey key = ReadKeyCode(m);
    std::uint8_t code = key.code;
    if (code == key::Return || code == key::Esc) {
      DrawField(pen, field, column, row, role);
      pen.con.GotoXY(column + pos - 1, row);
      return code == key::Return ? EditEnd::Return : EditEnd::Esc;
    }
    switch (code) {
      case key::Right:
      case key::CtrlD:
        if (pos < n) ++pos;
        break;
      case key::Left:
      case key::CtrlS:
        if (pos > 1) --pos;
        break;
      case key::Home:
        pos = 1;
        break;
      case key::End: {
        int last = 0;
        // Looks at positions 1 to 14 only, so the cursor lands on 15 at most. "AB C" gives 5,
        // blanks inside being passed over, and an empty field gives 1.
        for (int i = 1; i <= n - 1; ++i)
          if (at(i) != ' ') last = i;
        pos = last + 1;
        break;
      }
      case key::Ins:
      case key::CtrlV:
        insert = !insert;
        ShowIndicator(pen, indicator, insert);
        break;
      case key::Del:
      case key::CtrlG:
        deleteAt(pos);
        break;
      case key::Backspace:
        if (pos > 1) {
          deleteAt(pos - 1);
          --pos;
        }
        break;
      case key::CtrlR:
        if (restoreText) {
          field = restore;
          field.resize(n, ' ');
          pos = static_cast<int>(restore.size()) + 1;
        }
        break;
      default:
        // The last position takes no typed character; this also keeps pos from running past the
        // field.
        if (key.extended || pos == n) break;
        // Moves from the right end so that no character is overwritten before it is copied; the
        // one in the last position drops out. Typing B at position 2 of "ACD" gives "ABCD".
        if (insert)
          for (int i = n; i > pos; --i) at(i) = at(i - 1);
        at(pos) = KeyUpper(code);
        ++pos;
        break;
    }
    DrawField(pen, field, column, row, role);
    pen.con.GotoXY(column + pos - 1, row);
  }
}

}  // namespace gp
