#include "ops/text_viewer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dos/cp437.h"
#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "dos/utf8.h"
#include "files/file_list_screen.h"
#include "files/file_path.h"
#include "files/listed_directory.h"
#include "frame/frame_state.h"
#include "term/screen.h"
#include "ui/host_names.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

namespace {

using enum ColorRole;

constexpr int kWindowTop = 3;
constexpr int kWindowBottom = 23;
constexpr int kLegendRow = 25;
constexpr int kPageLines = kWindowBottom - kWindowTop + 1;  // 21
constexpr int kLineCells = Screen::kCols;                   // a line is cut after 80 cells
constexpr int kLongestRun = 248;  // bytes without a line feed that text may have

constexpr std::uint8_t kBell = 7, kBackspace = 8, kTab = 9, kLineFeed = 10, kReturn = 13;

constexpr TextPiece kPageLegend[] = {{"   PgDn ", LegendKey},    {"or ", LegendText},
                                     {"Down Arrow ", LegendKey}, {"to see more.", LegendText},
                                     {"  ESC", LegendKey},       {" to Exit", LegendText}};
constexpr TextPiece kEndLegend[] = {{"End of File has been reached.", LegendText},
                                    {" ESC ", LegendKey},
                                    {"to Exit,", LegendText},
                                    {" RETURN ", LegendKey},
                                    {"to Redisplay", LegendText}};
constexpr TextPiece kCannotOpen[] = {{" Cannot Open File or File not Exist. ", LegendText},
                                     {"Press any key to continue", LegendText}};
constexpr TextPiece kCannotRead[] = {
    {" Cannot read the rest of the file. Press any key to continue", LegendText}};
constexpr TextPiece kNotText[] = {
    {"This file is NOT Text File. Press any key to continue", LegendText}};

// Row 25 on the whole screen, the rest of it cleared in the last piece's role.
void ShowLegendRow(Pen pen, std::span<const TextPiece> pieces) {
  pen.con.Window(1, 1, Screen::kCols, Screen::kRows);
  pen.con.GotoXY(1, kLegendRow);
  WritePieces(pen, pieces);
  pen.con.ClrEol();
}

// The whole screen as the window again, however the viewer is left.
class WholeWindow {
 public:
  explicit WholeWindow(Screen& con) : con_(con) {}
  ~WholeWindow() { con_.Window(1, 1, Screen::kCols, Screen::kRows); }
  WholeWindow(const WholeWindow&) = delete;
  WholeWindow& operator=(const WholeWindow&) = delete;

 private:
  Screen& con_;
};

// The file, open for reading for one showing; closed however it ends.
class OpenText {
 public:
  OpenText(FileService& fs, const std::string& path)
      : fs_(fs), file_(fs.Open(path, OpenMode::Read, 1)) {
    if (fs_.IoErrorCode() != DosError::None && file_ != kNoFile) Close();
  }
  ~OpenText() { Close(); }
  OpenText(const OpenText&) = delete;
  OpenText& operator=(const OpenText&) = delete;

  bool Opened() const { return file_ != kNoFile; }

  // The next byte of the text; false at its end (the physical end or the
  // first Ctrl-Z) and on a failure to read, which Failed then tells. Bytes
  // put back come first.
  bool Next(std::uint8_t& byte) {
    if (backCount_ > 0) {
      byte = back_[--backCount_];
      return true;
    }
    if (ended_) return false;
    if (fs_.ReadTextByte(file_, byte)) return true;
    ended_ = true;
    failed_ = fs_.IoErrorCode() != DosError::None;
    return false;
  }
  // Bytes read ahead that are to be read again, last first.
  void PutBack(std::uint8_t byte) { back_[backCount_++] = byte; }
  bool Failed() const { return failed_; }

 private:
  void Close() {
    if (file_ == kNoFile) return;
    // A file only read from has nothing a failed close could lose.
    (void)quiet::Close(fs_, file_);
    file_ = kNoFile;
  }

  FileService& fs_;
  FileHandle file_;
  std::uint8_t back_[3] = {};
  int backCount_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// The rest of a UTF-8 sequence that starts with `lead`: its code point and
// length when the sequence is valid; otherwise the bytes read after the
// lead are put back.
std::optional<char32_t> ReadSequence(OpenText& in, std::uint8_t lead, int& length) {
  const int expected = Utf8SequenceLength(lead);
  if (expected == 0) return std::nullopt;
  char bytes[4] = {static_cast<char>(lead)};
  std::size_t count = 1;
  for (std::uint8_t next = 0; count < static_cast<std::size_t>(expected) && in.Next(next); ++count)
    bytes[count] = static_cast<char>(next);
  std::size_t decoded = 0;
  const std::optional<char32_t> cp = DecodeUtf8(std::string_view(bytes, count), decoded);
  if (!cp) {
    while (count > 1) in.PutBack(static_cast<std::uint8_t>(bytes[--count]));
    return std::nullopt;
  }
  length = static_cast<int>(decoded);
  return cp;
}

enum class Ending { Left, EndOfFile, NotText, ReadFailed };

// One showing of the file in the window, from its first byte.
class Showing {
 public:
  Showing(Machine& m, Pen pen, OpenText& in) : m_(m), pen_(pen), in_(in) {}

  Ending Run() {
    for (;;) {
      std::uint8_t byte = 0;
      if (!in_.Next(byte)) return in_.Failed() ? Ending::ReadFailed : Ending::EndOfFile;
      ++run_;
      if (byte > 127) {
        int length = 0;
        if (const std::optional<char32_t> cp = ReadSequence(in_, byte, length)) {
          run_ += length - 1;
          if (run_ > kLongestRun) return Ending::NotText;
          Glyph(Cp437Glyph(*cp));
          continue;
        }
        byte = static_cast<std::uint8_t>(byte - 128);
      }
      if (byte == kLineFeed) {
        if (!LineFeed()) return Ending::Left;
        continue;
      }
      if (run_ > kLongestRun) return Ending::NotText;
      Other(byte);
    }
  }

 private:
  // A cell of the line, unless the line is cut already. Drawing the last
  // column moves the cursor to the next row, which the line feed then does
  // not do again.
  void Glyph(std::uint8_t ch) {
    if (cells_ >= kLineCells) return;
    if (pen_.con.WhereX() == Screen::kCols) wrapped_ = true;
    pen_.con.WriteGlyphs(std::string_view(reinterpret_cast<const char*>(&ch), 1));
    ++cells_;
  }

  void Other(std::uint8_t byte) {
    switch (byte) {
      case kTab:
        for (int n = 8 - (pen_.con.WhereX() - 1) % 8; n > 0; --n) Glyph(' ');
        break;
      case kBell:
        if (cells_ < kLineCells && !rang_) {
          pen_.con.Write(static_cast<char>(kBell));
          rang_ = true;
        }
        break;
      case kBackspace:
      case kReturn:
        if (cells_ < kLineCells) pen_.con.Write(static_cast<char>(byte));
        break;
      default:
        Glyph(byte);
    }
  }

  // False when the user left at the page wait.
  bool LineFeed() {
    ++lines_;
    if (lines_ < kPageLines && !wrapped_) NewRow();
    run_ = 0;
    cells_ = 0;
    wrapped_ = false;
    if (lines_ < kPageLines) return true;
    // The window is full: Down Arrow (or P) shows one line more, PgDn (or Q)
    // twenty below the last line of this page.
    for (;;) {
      const std::uint8_t code = ReadRawKey(m_).code;
      if (code == key::Esc) return false;
      if (code == key::Down || code == key::PgDn) {
        NewRow();
        lines_ = code == key::Down ? kPageLines - 1 : 1;
        SetColor(pen_, MenuKey);
        rang_ = false;
        return true;
      }
    }
  }

  void NewRow() {
    pen_.con.Write(static_cast<char>(kReturn));
    pen_.con.Write(static_cast<char>(kLineFeed));
  }

  Machine& m_;
  Pen pen_;
  OpenText& in_;
  int lines_ = 0;  // line feeds since the top of the page
  int run_ = 0;    // bytes since the last line feed, every byte counted
  int cells_ = 0;  // cells the line has taken
  bool wrapped_ = false;
  bool rang_ = false;  // the bell of this page
};

void WaitAnyKey(Machine& m) { static_cast<void>(ReadKeyCode(m)); }

}  // namespace

void ViewTextFile(Machine& m, const FrameState& frame, std::string_view directory,
                  std::string_view name, std::string_view hostName) {
  const Pen pen = PenOf(m, frame);
  const std::optional<std::string> path = FilePathIn(directory, name);
  WholeWindow whole(m.con);
  SetCursor(m.con, false);
  ClearScreenWithRules(pen, 2, 24);
  ShowPathLineWithName(pen, std::string(directory) + std::string(name), hostName, 1, 1);
  for (;;) {
    ShowLegendRow(pen, kPageLegend);
    std::optional<OpenText> file;
    if (path) file.emplace(m.fs, *path);
    if (!file || !file->Opened()) {
      Beep(m.con);
      ShowLegendRow(pen, kCannotOpen);
      WaitAnyKey(m);
      SetColor(pen, Normal);
      return;
    }
    ClearRows(pen, kWindowTop, kWindowBottom);
    m.con.Window(1, kWindowTop, Screen::kCols, kWindowBottom);
    SetColor(pen, MenuKey);
    switch (Showing(m, pen, *file).Run()) {
      case Ending::Left:
        return;
      case Ending::NotText:
        ShowLegendRow(pen, kNotText);
        WaitAnyKey(m);
        SetColor(pen, Normal);
        return;
      case Ending::ReadFailed:
        Beep(m.con);
        ShowLegendRow(pen, kCannotRead);
        WaitAnyKey(m);
        SetColor(pen, Normal);
        return;
      case Ending::EndOfFile:
        break;
    }
    ShowLegendRow(pen, kEndLegend);
    for (std::uint8_t code = 0; code != key::Return;) {
      code = ReadRawKey(m).code;
      if (code == key::Esc) return;
    }
  }
}

void CommandView(Machine& m, const FrameState& frame, TreeState& tree, const DirectoryState& dir,
                 FileList& list) {
  if (list.Current == nullptr) return;
  {
    ListedDirectory directory(frame, tree);
    ViewTextFile(m, frame, directory.Path(), list.Current->Name.View(),
                 HostNameOf(list, *list.Current));
  }
  RedrawDirectoryScreen(PenOf(m, frame), frame, dir, list);
}

}  // namespace gp
