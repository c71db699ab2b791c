/*
 * Edits the global delete patterns on a full screen, one fixed-width field per pattern.
 * EditGlobalDeleteSpec draws the screen, places the cursor and then feeds keys to Handle, which
 * runs the matching action from kEditorKeys or types the key into the field. The actions share the
 * current entry, the cursor column and the insert switch. Edits go straight into the frame's
 * settings, so leaving by Esc keeps them just as F10 does.
 */
#include "menu/gds_editor.h"

#include <cstdint>
#include <string>

#include "frame/frame_state.h"
#include "term/screen.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kFirstColumn = 41;  // position 1 of a field
constexpr int kLastColumn = 55;   // position 15
// Typing reaches positions 1..14 only; 15 is shown and can hold the cursor.
constexpr int kTypedPositions = 14;

// Entry 1 stands on row 9, entry 2 on row 11, below the heading on row 7.
int RowOf(int entry) { return 7 + 2 * entry; }

class Editor {
 public:
  // Blank padding gives every field the same length, so At can index without a check; a longer
  // stored pattern is cut. Positions up to 15 are read, so kPatternLength must not be less.
  Editor(Machine& m, FrameState& frame) : m_(m), frame_(frame) {
    for (std::string& field : frame_.settings.GlobalDeleteSpec) field.resize(kPatternLength, ' ');
  }

  void DrawScreen() {
    const Pen pen = PenOf(m_, frame_);
    ClearScreenWithRules(pen, 2, 24);
    m_.con.GotoXY(1, 1);
    SetColor(pen, ColorRole::BarText);
    m_.con.Write(std::string(21, ' ') +
                 "ENTER/EDIT Delete File Spec"
                 "ifications" +
                 std::string(22, ' '));
    m_.con.GotoXY(22, 7);
    SetColor(pen, ColorRole::MenuText);
    m_.con.Write("Number" + std::string(11, ' ') + "Delete Specification");
    for (int n = 1; n <= kGdsPatterns; ++n) {
      m_.con.GotoXY(25, RowOf(n));
      SetColor(pen, ColorRole::MenuKey);
      // One digit is drawn, which holds for at most nine patterns.
      m_.con.Write(static_cast<char>('0' + n));
      DrawEntry(n);
    }
    ShowEscToExit(pen, 25);
  }

  // One key; false once the editor is to be left.
  bool Handle(PcKey pressed);

  // The keys' actions (the rows of kEditorKeys).
  void ToggleInsert() {
    insert_ = !insert_;
    const Pen pen = PenOf(m_, frame_);
    m_.con.GotoXY(74, 25);
    SetColor(pen, insert_ ? ColorRole::BarText : ColorRole::Normal);
    // Six blanks wipe out the word when insert mode goes off.
    m_.con.Write(insert_ ? "Insert" : "      ");
  }
  void PreviousEntry() {
    column_ = kFirstColumn;
    entry_ = Previous(entry_);
  }
  void NextEntry() {
    column_ = kFirstColumn;
    entry_ = Next(entry_);
  }
  void Right() {
    if (column_ < kLastColumn) {
      ++column_;
    } else {
      // Past position 15 the cursor wraps to the start of the next entry, and from the last entry
      // to the first.
      column_ = kFirstColumn;
      entry_ = Next(entry_);
    }
  }
  void Left() {
    if (column_ > kFirstColumn) {
      --column_;
    } else {
      column_ = kLastColumn;
      entry_ = Previous(entry_);
    }
  }
  void FirstEntry() {
    entry_ = 1;
    column_ = kFirstColumn;
  }
  void LastEntry() {
    entry_ = kGdsPatterns;
    column_ = kFirstColumn;
  }
  void Home() { column_ = kFirstColumn; }
  // Lands just after the last non-blank: five characters give column 46, an empty field column 41,
  // and 14 filled positions column 55.
  void End() { column_ = kFirstColumn + LastFilled(); }
  // Takes out the character under the cursor; at column 55 the position is 15 and nothing shifts.
  void Delete() { ShiftLeftFrom(column_ - 40); }
  void Backspace() {
    if (column_ > kFirstColumn) {
      // The column less 41 is the position left of the cursor: at column 46 position 5 is taken
      // out, then the cursor steps back to 45.
      ShiftLeftFrom(column_ - kFirstColumn);
      --column_;
    }
  }
  void Leave() { leaving_ = true; }

  void Start() {
    SetCursor(m_.con, true);
    m_.con.GotoXY(column_, RowOf(entry_));
  }

 private:
  static int Next(int entry) { return entry == kGdsPatterns ? 1 : entry + 1; }
  static int Previous(int entry) { return entry == 1 ? kGdsPatterns : entry - 1; }

  std::string& Field() {
    return frame_.settings.GlobalDeleteSpec[static_cast<std::size_t>(entry_ - 1)];
  }
  char& At(int position) { return Field()[static_cast<std::size_t>(position - 1)]; }

  void DrawEntry(int entry) {
    SetColor(PenOf(m_, frame_), ColorRole::BarText);
    m_.con.GotoXY(kFirstColumn, RowOf(entry));
    // As glyphs: a stored control character must not act on the terminal.
    m_.con.WriteGlyphs(frame_.settings.GlobalDeleteSpec[static_cast<std::size_t>(entry - 1)]);
  }

  // The last position among 1..14 that holds a non-blank; 0 for none.
  int LastFilled() {
    for (int position = kTypedPositions; position >= 1; --position)
      if (At(position) != ' ') return position;
    return 0;
  }

  // Positions from..14 each take the character to their right; 15 stays.
  void ShiftLeftFrom(int from) {
    if (from > kTypedPositions) return;
    // Runs upward so that each character is read before it is overwritten.
    for (int position = from; position <= kTypedPositions; ++position) At(position) = At(position + 1);
    DrawEntry(entry_);
  }

  void Type(PcKey pressed) {
    // An extended key without a row in the table is ignored, and at column 55 typing stops until
    // the cursor moves.
    if (pressed.extended || column_ == kLastColumn) return;
    const int position = column_ - 40;
    // Insert drops the character at 14; position 15 is never changed.
    if (insert_)
      for (int p = kTypedPositions; p > position; --p) At(p) = At(p - 1);
    At(position) = KeyUpper(pressed.code);
    DrawEntry(entry_);
    ++column_;
  }

  Machine& m_;
  FrameState& frame_;
  int entry_ = 1;
  // A screen column, kept within 41..55; the position in the field is this less 40.
  int column_ = kFirstColumn;
  bool insert_ = false;
  bool leaving_ = false;
};

// The keys by their codes, the extended flag not consulted; any other code
// is typed into the field.
struct EditorKey {
  KeyCodes keys;
  // The table stands outside the class, so the actions it names must be public.
  void (Editor::*run)();
};

constexpr EditorKey kEditorKeys[] = {
    {{key::Ins, key::CtrlV}, &Editor::ToggleInsert},
    {{key::Up, key::CtrlE}, &Editor::PreviousEntry},
    {{key::Down, key::CtrlX, key::Return}, &Editor::NextEntry},
    {{key::Right, key::CtrlD}, &Editor::Right},
    {{key::Left, key::CtrlS}, &Editor::Left},
    {{key::PgUp, key::CtrlR}, &Editor::FirstEntry},
    {{key::PgDn, key::CtrlC}, &Editor::LastEntry},
    {{key::Home}, &Editor::Home},
    {{key::End}, &Editor::End},
    {{key::Del, key::CtrlG}, &Editor::Delete},
    {{key::Backspace}, &Editor::Backspace},
    {{key::Esc, key::F10}, &Editor::Leave},
};

bool Editor::Handle(PcKey pressed) {
  if (const EditorKey* row = FindKey(kEditorKeys, pressed))
    (this->*(row->run))();
  else
    Type(pressed);
  if (leaving_) return false;
  // Drawing a field or the insert mark moves the terminal's cursor, so it is put back after every
  // key.
  m_.con.GotoXY(column_, RowOf(entry_));
  return true;
}

}  // namespace

void EditGlobalDeleteSpec(Machine& m, FrameState& frame) {
  Editor editor(m, frame);
  editor.DrawScreen();
  editor.Start();
  while (editor.Handle(ReadKeyCode(m))) {
  }
  SetColor(PenOf(m, frame), ColorRole::Normal);
  SetCursor(m.con, false);
}

}  // namespace gp
