#include "term/terminal_display.h"

#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "term/key_decoder.h"
#include "term/screen.h"
#include "term/terminal_glyphs.h"
#include "term/terminal_output.h"
#include "term/terminal_palette.h"
#include "term/terminal_signals.h"
#include "term/terminal_size.h"

// Undo the curses macros that collide with the program's own names.
#undef Window
#undef lines
#undef columns

namespace gp {

// The key decoder carries curses key codes as plain numbers; they must be
// the ones this curses uses.
static_assert(termkey::Down == KEY_DOWN && termkey::Up == KEY_UP && termkey::Left == KEY_LEFT &&
              termkey::Right == KEY_RIGHT && termkey::Home == KEY_HOME &&
              termkey::Backspace == KEY_BACKSPACE && termkey::F0 == KEY_F0 && termkey::Del == KEY_DC &&
              termkey::Ins == KEY_IC && termkey::PgDn == KEY_NPAGE && termkey::PgUp == KEY_PPAGE &&
              termkey::Enter == KEY_ENTER && termkey::KeypadA1 == KEY_A1 &&
              termkey::KeypadA3 == KEY_A3 && termkey::KeypadB2 == KEY_B2 &&
              termkey::KeypadC1 == KEY_C1 && termkey::KeypadC3 == KEY_C3 &&
              termkey::BackTab == KEY_BTAB && termkey::End == KEY_END && termkey::Find == KEY_FIND &&
              termkey::Select == KEY_SELECT && termkey::Resize == KEY_RESIZE);

namespace {

// Called with the terminating signals blocked on this thread, so that no
// handler runs while curses takes itself apart.
void EndCurses(SCREEN* term, bool linuxConsole) {
  if (linuxConsole) {
    std::fputs("\033[10]\033[11]", stdout);
    std::fflush(stdout);
  }
  curs_set(1);
  endwin();
  delscreen(term);
  RestoreTerminalModes();
}

// tputs hands each byte to a plain function, with no room for where it
// goes: the string of the one Padded call under way on this thread.
thread_local std::string* t_padded = nullptr;

int PutPadded(int c) {
  t_padded->push_back(static_cast<char>(c));
  return c;
}

// A terminal string as it is sent: its delays ("$<5>") turned into the pad
// characters the terminal's description asks for at this line speed, or
// dropped where it needs none (xon, or no padding below its `pb`), as curses
// does for its own output.
std::string Padded(const std::string& s) {
  if (s.empty()) return s;
  std::string out;
  t_padded = &out;
  tputs(s.c_str(), 1, PutPadded);
  t_padded = nullptr;
  return out;
}

// A terminfo string as terminfo holds it, padding and all; empty when the
// terminal has none.
std::string Cap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

// A string without parameters, ready to send.
std::string SentCap(const char* name) { return Padded(Cap(name)); }

// The palette numbers colours as curses does.
static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_GREEN == 2 && COLOR_YELLOW == 3 &&
              COLOR_BLUE == 4 && COLOR_MAGENTA == 5 && COLOR_CYAN == 6 && COLOR_WHITE == 7);

// One pair for every background and foreground the palette tells apart.
// Pair 0 stays as curses has it, white on black: the palette puts the PC's
// light grey on black there.
void InitPairs(Palette palette) {
  if (palette == Palette::Mono) return;
  int fgs = palette == Palette::Sixteen ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < fgs; ++fg) {
      int pair = PairOf(palette, bg, fg);
      if (pair != 0)
        init_pair(static_cast<short>(pair), static_cast<short>(TerminalColor(fg)),
                  static_cast<short>(TerminalColor(bg)));
    }
}

// A string with parameters, ready to fill in: its delays are taken out
// before the parameters go in, and their padding goes after the result. A
// parameter put out as a character (%c, as in many a cup) may be a '$',
// which would make a delay right after it read as text.
class Parametrised {
 public:
  explicit Parametrised(const std::string& s) {
    for (std::size_t at = 0; at < s.size();) {
      const std::size_t delay = s.find("$<", at);
      const std::size_t end = delay == std::string::npos ? delay : s.find('>', delay);
      if (end == std::string::npos) {
        template_ += s.substr(at);
        break;
      }
      template_ += s.substr(at, delay - at);
      delays_ += s.substr(delay, end + 1 - delay);
      at = end + 1;
    }
    padding_ = Padded(delays_);
  }
  template <typename... Params>
  std::string operator()(Params... params) const {
    const char* filled = tiparm(template_.c_str(), params...);
    return (filled == nullptr ? std::string() : std::string(filled)) + padding_;
  }

 private:
  std::string template_, delays_, padding_;
};

// How the last cell is written where writing it scrolls (xenl missing), as
// curses does it: with the margins off where the terminal can turn them
// off, else by inserting the glyph before it.
void LastCellStrings(TerminalStrings& s) {
  s.marginsOff = SentCap("rmam");
  s.marginsOn = SentCap("smam");
  if (const std::string smir = SentCap("smir"), rmir = SentCap("rmir");
      !smir.empty() && !rmir.empty()) {
    s.insertStart = smir;
    s.insertEnd = rmir;
  } else if (const std::string ich1 = SentCap("ich1"); !ich1.empty()) {
    s.insertStart = ich1;
  } else if (const std::string ich = Cap("ich"); !ich.empty()) {
    s.insertStart = Parametrised(ich)(1);
  }
}

// The terminal's strings for the cell output, from terminfo, each padded as
// tputs pads it. Strings with parameters are filled in at every use; tiparm
// keeps no state between calls.
TerminalStrings StringsOfTerminal(bool colours) {
  TerminalStrings s;
  const Parametrised cup(Cap("cup"));
  const std::string cuf = Cap("cuf"), setaf = Cap("setaf"), setab = Cap("setab");
  s.cup = [cup](int row, int col) { return cup(row, col); };
  if (!cuf.empty()) s.cuf = [cuf = Parametrised(cuf)](int n) { return cuf(n); };
  // xterm's and the Linux console's; curses sends it too where terminfo has it.
  if (const std::string rep = Cap("rep"); !rep.empty()) {
    s.rep = [rep = Parametrised(rep)](char c, int n) { return rep(c, n); };
  }
  s.cuf1 = SentCap("cuf1");
  s.sgr0 = SentCap("sgr0");
  s.bold = SentCap("bold");
  s.blink = SentCap("blink");
  s.reverse = SentCap("rev");
  if (colours && !setaf.empty() && !setab.empty()) {
    s.setaf = [setaf = Parametrised(setaf)](int c) { return setaf(c); };
    s.setab = [setab = Parametrised(setab)](int c) { return setab(c); };
  }
  s.clear = SentCap("clear");
  LastCellStrings(s);
  return s;
}

int EscDelayFromEnvironment() {
  const char* v = std::getenv("ESCDELAY");
  if (v == nullptr || *v == '\0') return 25;
  char* end = nullptr;
  long ms = std::strtol(v, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 10000) return 25;
  return static_cast<int>(ms);
}

}  // namespace

struct TerminalDisplay::Impl {
  SCREEN* term = nullptr;
  Palette palette = Palette::Mono;
  bool utf8 = true;
  bool linuxConsole = false;
  bool released = false;

  // The last screen handed to Show, and what the terminal holds now.
  std::array<Cell, Screen::kCols * Screen::kRows> latest{};
  int latestMode = video::Color80;
  int cursorCol = 1, cursorRow = 1;
  bool cursorVisible = true;
  bool haveLatest = false;

  std::array<Cell, Screen::kCols * Screen::kRows> painted{};
  int paintedMode = -1;
  bool paintedValid = false;
  bool tooSmall = false;
  int cursorState = -1;  // last curs_set value

  // The cells go out by our own output, not through curses' refresh: curses
  // repaints the unchanged separators between changed cells and sends each
  // colour as a sequence of its own, nearly three times the bytes a cursor
  // move needs. Curses keeps the keys, the notice and the modes.
  std::unique_ptr<TerminalOutput> output;
  // The terminal wraps as soon as its last column is written (am without
  // xenl).
  bool lastCellWraps = false;
  struct PairColours {
    short fg = -1, bg = -1;
  };
  std::array<PairColours, 256> pairColours{};

  // The palette the terminal can show, its pairs made and their colours
  // kept for the output.
  void TakeColours();

  TermLook LookOfCell(const Cell& cell) const {
    const CellLook look = LookOf(palette, latestMode, cell.attr);
    TermLook t;
    t.bold = look.bold;
    t.blink = look.blink;
    t.reverse = look.reverse;
    if (palette != Palette::Mono && look.pair >= 0 &&
        static_cast<std::size_t>(look.pair) < pairColours.size()) {
      t.fg = pairColours[static_cast<std::size_t>(look.pair)].fg;
      t.bg = pairColours[static_cast<std::size_t>(look.pair)].bg;
    }
    return t;
  }

  void Send(const std::string& bytes) {
    if (bytes.empty()) return;
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  }

  void SetCursorState(int state) {
    if (state == cursorState) return;
    curs_set(state);
    cursorState = state;
  }

  // The first row whose first changed cell is in the terminal's present
  // look; 1 where there is none.
  int FirstRowInPresentLook() const {
    for (int row = 1; row <= Screen::kRows; ++row)
      for (int col = 1; col <= Screen::kCols; ++col) {
        const std::size_t i = static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1);
        if (painted[i] == latest[i]) continue;
        if (output->InLook(LookOfCell(latest[i]))) return row;
        break;
      }
    return 1;
  }

  // Blanks the whole terminal, whatever our output left on it, and makes
  // curses' idea of it true again: blank, the cursor at the top left, the
  // attributes reset. Curses does not see what our output sends: it would
  // clear from where it last left the cursor (on a terminal without bce it
  // clears by writing blanks from there), and it would skip what it still
  // thinks is shown. `notice` is drawn by curses in the same refresh.
  void ClearTerminal(const std::string& notice) {
    output->Clear();
    Send(output->Take());
    mvcur(-1, -1, 0, 0);
    clearok(curscr, TRUE);
    erase();
    attrset(A_NORMAL);
    if (!notice.empty()) mvaddstr(0, 0, notice.c_str());
    refresh();
    output->Forget();
  }

  void Paint() {
    if (released || !haveLatest) return;
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    if (!FitsScreen(cols, rows)) {
      // Too small for the PC screen: one line asking for more room on a
      // blank terminal; the screen comes back from the buffer once there is.
      ClearTerminal(EnlargeNotice(cols, rows));
      SetCursorState(0);
      tooSmall = true;
      paintedValid = false;
      return;
    }
    tooSmall = false;
    const bool all = !paintedValid || paintedMode != latestMode;
    // Cleared with curses' idea of it blank as well, so that a refresh it
    // makes on its own (after a resize, in a key read) has nothing to draw
    // over our cells.
    if (all) ClearTerminal({});
    // Writing the last cell scrolls a terminal that wraps at once, where
    // that cell is its own last one.
    PaintCells(all, lastCellWraps && cols == Screen::kCols && rows == Screen::kRows);
    paintedValid = true;
    paintedMode = latestMode;
    // A hidden cursor is put in its place only once it shows.
    if (cursorVisible) output->MoveTo(cursorCol, cursorRow);
    Send(output->Take());
    SetCursorState(cursorVisible ? 1 : 0);
  }

  void PaintCells(bool all, bool lastCellScrolls) {
    // The rows go in any order: each cell is addressed. Starting with a row
    // drawn in the look the terminal has now saves one attribute change
    // (the new highlight bar, after the last one was drawn).
    const int first = all ? 1 : FirstRowInPresentLook();
    for (int k = 0; k < Screen::kRows; ++k) {
      const int row = (first - 1 + k) % Screen::kRows + 1;
      for (int col = 1; col <= Screen::kCols; ++col) {
        std::size_t i = static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1);
        if (!all && painted[i] == latest[i]) continue;
        painted[i] = latest[i];
        if (row == Screen::kRows && col == Screen::kCols && lastCellScrolls) {
          const Cell& before = latest[i - 1];
          output->PutLastCell(LookOfCell(latest[i]), GlyphBytes(latest[i].ch, utf8), LookOfCell(before),
                              GlyphBytes(before.ch, utf8), Screen::kCols, Screen::kRows);
          continue;
        }
        output->MoveTo(col, row);
        output->Put(LookOfCell(latest[i]), GlyphBytes(latest[i].ch, utf8), Screen::kCols);
      }
    }
  }

  void GiveBack() {
    if (released) return;
    released = true;
    const BlockedSignals blocked = BeginGiveBack();
    EndCurses(term, linuxConsole);
    term = nullptr;
    UncatchTerminalSignals(blocked);
  }
};

namespace {

// Raw keys, the keypad's keys as curses codes, the ESC delay.
void SetUpKeys() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(EscDelayFromEnvironment());
  // Home and End have several spellings; terminfo entries often know only one.
  for (const char* s : {"\033[1~", "\033[7~", "\033[H", "\033OH"}) define_key(s, KEY_HOME);
  for (const char* s : {"\033[4~", "\033[8~", "\033[F", "\033OF"}) define_key(s, KEY_END);
}

// What a signal handler writes to give the terminal back, padded as curses
// would send it.
void PrepareResetString(bool linuxConsole) {
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) AddToResetString(SentCap(name));
  if (linuxConsole) AddToResetString("\033[10]\033[11]");
}

}  // namespace

void TerminalDisplay::Impl::TakeColours() {
  const char* noColor = std::getenv("NO_COLOR");
  const bool colourWanted = !(noColor != nullptr && *noColor != '\0');
  if (colourWanted && has_colors() && start_color() == OK) {
    palette = ChoosePalette(COLORS, COLOR_PAIRS);
    InitPairs(palette);
  }
  if (palette == Palette::Mono) return;
  for (std::size_t pair = 0; pair < pairColours.size() && static_cast<int>(pair) < COLOR_PAIRS;
       ++pair) {
    short fg = -1, bg = -1;
    if (pair_content(static_cast<short>(pair), &fg, &bg) == OK) pairColours[pair] = {fg, bg};
  }
}

std::unique_ptr<TerminalDisplay> TerminalDisplay::Open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  const char* termName = std::getenv("TERM");
  if (termName == nullptr || *termName == '\0') {
    error = "the terminal type is not set (TERM)";
    return nullptr;
  }
  std::setlocale(LC_CTYPE, "");
  auto impl = std::make_unique<Impl>();
  impl->utf8 = IsUtf8Locale();
  impl->linuxConsole = std::strncmp(termName, "linux", 5) == 0;

  // Until the reset string is ready a terminating signal waits; a crash
  // signal simply ends the process.
  const BlockedSignals blocked = CatchTerminalSignals(STDIN_FILENO, STDOUT_FILENO);
  impl->term = newterm(nullptr, stdout, stdin);
  if (impl->term == nullptr) {
    UncatchTerminalSignals(blocked);
    error = std::string("the terminal type '") + termName + "' is unknown or unusable";
    return nullptr;
  }
  if (Cap("cup").empty()) {
    EndCurses(impl->term, false);
    UncatchTerminalSignals(blocked);
    error = std::string("the terminal '") + termName + "' cannot place the cursor";
    return nullptr;
  }
  SetUpKeys();
  impl->TakeColours();
  PrepareResetString(impl->linuxConsole);
  ArmTerminalRestore(blocked);

  impl->output = std::make_unique<TerminalOutput>(StringsOfTerminal(impl->palette != Palette::Mono));
  impl->lastCellWraps =
      tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
  erase();
  refresh();
  return std::unique_ptr<TerminalDisplay>(new TerminalDisplay(std::move(impl)));
}

TerminalDisplay::TerminalDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalDisplay::~TerminalDisplay() { impl_->GiveBack(); }

int TerminalDisplay::StartMode() const {
  return impl_->palette == Palette::Mono ? video::Mono : video::Color80;
}

void TerminalDisplay::Show(const Screen& screen) {
  Impl& m = *impl_;
  if (m.released) return;
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int col = 1; col <= Screen::kCols; ++col)
      m.latest[static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1)] = screen.At(col, row);
  m.latestMode = screen.Mode();
  m.cursorCol = screen.CursorCol();
  m.cursorRow = screen.CursorRow();
  m.cursorVisible = screen.CursorVisible();
  m.haveLatest = true;
  m.Paint();
}

void TerminalDisplay::Bell(int hz, int ms) {
  if (impl_->released) return;
  if (impl_->linuxConsole) {
    // The Linux console takes the bell's pitch and length as escapes.
    std::fprintf(stdout, "\033[10;%d]\033[11;%d]", hz, ms);
    std::fflush(stdout);
  }
  beep();
}

void TerminalDisplay::Release() { impl_->GiveBack(); }

int TerminalDisplay::ReadInput(int waitMs) {
  if (impl_->released) return kNoInput;
  timeout(waitMs < 0 ? -1 : waitMs);
  int c = getch();
  if (c == ERR) return kNoInput;
  return c;
}

bool TerminalDisplay::TooSmall() const { return !impl_->released && impl_->tooSmall; }

void TerminalDisplay::DiscardTypedAhead() {
  if (!impl_->released) flushinp();
}

void TerminalDisplay::Resized() {
  Impl& m = *impl_;
  if (m.released) return;
  clearok(curscr, TRUE);
  m.paintedValid = false;
  m.Paint();
}

}  // namespace gp
