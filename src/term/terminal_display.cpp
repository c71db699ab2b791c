#include "term/terminal_display.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos/cp437.h"
#include "term/key_decoder.h"
#include "term/screen.h"
#include "term/terminal_output.h"
#include "term/terminal_palette.h"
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

// --- giving the terminal back from a signal ----------------------------------
// A signal handler may only touch what was prepared before: the reset string
// and the terminal modes found at start, in fixed storage.
struct RestoreState {
  char reset[512] = {};
  std::size_t resetLength = 0;
  termios modes{};
  bool haveModes = false;
  int outFd = STDOUT_FILENO;
  int inFd = STDIN_FILENO;
};
RestoreState g_restore;

// Who owns the terminal, switched by compare-and-swap because a handler may
// run on any thread (the file service has helper threads) while the main
// thread is giving the terminal back.
enum HoldState : int {
  kNotHeld,     // no display, or not yet ready: a signal just ends the process
  kHeld,        // a signal restores the terminal, then ends the process
  kGivingBack,  // the display is ending curses: a terminating signal waits
  kDying,       // a handler is restoring the terminal on its way out
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
std::atomic<int> g_hold{kNotHeld};
// A terminating signal that reached a thread other than the one giving the
// terminal back; delivered again once the give-back is done.
std::atomic<int> g_held_back{0};

constexpr std::array<int, 9> kFatalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                              SIGBUS,  SIGFPE, SIGILL, SIGABRT};
// The first four end the program from outside; the others are crashes.
constexpr std::size_t kTerminating = 4;
std::array<struct sigaction, kFatalSignals.size()> g_previous{};

bool IsTerminating(int sig) {
  for (std::size_t i = 0; i < kTerminating; ++i)
    if (kFatalSignals[i] == sig) return true;
  return false;
}

sigset_t TerminatingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < kTerminating; ++i) sigaddset(&set, kFatalSignals[i]);
  return set;
}

void RestoreFromSignal(int sig) {
  int state = kHeld;
  bool restore = g_hold.compare_exchange_strong(state, kDying);
  if (!restore && state == kGivingBack) {
    // The main thread blocks these while it ends curses, so this is another
    // thread: leave the terminal to the give-back, which raises the signal
    // again when it is done.
    if (IsTerminating(sig)) {
      g_held_back.store(sig);
      return;
    }
    // A crash inside curses while it ends: the modes at least come back.
    restore = true;
  }
  if (restore) {
    std::size_t done = 0;
    while (done < g_restore.resetLength) {
      ssize_t n = write(g_restore.outFd, g_restore.reset + done, g_restore.resetLength - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (g_restore.haveModes) tcsetattr(g_restore.inFd, TCSANOW, &g_restore.modes);
  }
  // Die of the signal as if nothing had caught it.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

// Taken before curses starts: curses puts handlers of its own on SIGINT and
// SIGTERM only where it finds the default, and those end the process with
// exit code 1 (and touch screens that may be half freed).
void CatchFatalSignals() {
  struct sigaction sa {};
  sa.sa_handler = RestoreFromSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &sa, &g_previous[i]);
}

// Puts back the handlers found before the display was opened and returns to
// the signal mask `before`: a terminating signal that came while it was
// blocked is delivered then, as the program found it handled (by default,
// the process dies of it).
void UncatchFatalSignals(const sigset_t& before) {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  g_hold.store(kNotHeld);
  int late = g_held_back.exchange(0);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (late != 0) raise(late);
}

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
  if (g_restore.haveModes) tcsetattr(g_restore.inFd, TCSANOW, &g_restore.modes);
}

void AppendText(const char* s) {
  std::size_t n = std::strlen(s);
  if (g_restore.resetLength + n >= sizeof g_restore.reset) return;
  std::memcpy(g_restore.reset + g_restore.resetLength, s, n);
  g_restore.resetLength += n;
}

// A terminfo string; empty when the terminal has none.
std::string Cap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

void AppendCap(const char* name) { AppendText(Cap(name).c_str()); }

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

bool IsUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// A glyph as the terminal takes it: UTF-8, or the ASCII stand-in.
std::string GlyphBytes(std::uint8_t ch, bool utf8) {
  if (!utf8) return std::string(1, Cp437ToAscii(ch));
  std::string out;
  AppendCp437AsUtf8(out, ch);
  return out;
}

// The terminal's strings for the cell output, from terminfo. Parametrised
// strings are expanded at every use; tiparm keeps no state between calls.
TerminalStrings StringsOfTerminal(bool colours) {
  TerminalStrings s;
  const std::string cup = Cap("cup"), cuf = Cap("cuf"), setaf = Cap("setaf"), setab = Cap("setab");
  s.cup = [cup](int row, int col) { return std::string(tiparm(cup.c_str(), row, col)); };
  if (!cuf.empty()) s.cuf = [cuf](int n) { return std::string(tiparm(cuf.c_str(), n)); };
  // xterm's and the Linux console's; curses sends it too where terminfo has it.
  if (const std::string rep = Cap("rep"); !rep.empty()) {
    s.rep = [rep](char c, int n) { return std::string(tiparm(rep.c_str(), c, n)); };
  }
  s.cuf1 = Cap("cuf1");
  s.sgr0 = Cap("sgr0");
  s.bold = Cap("bold");
  s.blink = Cap("blink");
  s.reverse = Cap("rev");
  if (colours && !setaf.empty() && !setab.empty()) {
    s.setaf = [setaf](int c) { return std::string(tiparm(setaf.c_str(), c)); };
    s.setab = [setab](int c) { return std::string(tiparm(setab.c_str(), c)); };
  }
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
  // Writing the last cell scrolls a terminal that wraps at once.
  bool lastCellScrolls = false;
  struct PairColours {
    short fg = -1, bg = -1;
  };
  std::array<PairColours, 256> pairColours{};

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

  void Paint() {
    if (released || !haveLatest) return;
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    if (!FitsScreen(cols, rows)) {
      // Too small for the PC screen: one line asking for more room; the
      // screen comes back from the buffer once there is.
      // Curses does not know what our output left there.
      clearok(curscr, TRUE);
      erase();
      attrset(A_NORMAL);
      mvaddstr(0, 0, EnlargeNotice(cols, rows).c_str());
      SetCursorState(0);
      refresh();
      output->Forget();
      tooSmall = true;
      paintedValid = false;
      return;
    }
    tooSmall = false;
    bool all = !paintedValid || paintedMode != latestMode;
    if (all) {
      // Cleared by curses, so that its own idea of the screen is blank and
      // untouched: a refresh it makes on its own (after a resize, in a key
      // read) then has nothing to draw over our cells.
      clearok(curscr, TRUE);
      erase();
      refresh();
      output->Forget();
    }
    // The rows go in any order: each cell is addressed. Starting with a row
    // drawn in the look the terminal has now saves one attribute change
    // (the new highlight bar, after the last one was drawn).
    const int first = all ? 1 : FirstRowInPresentLook();
    for (int k = 0; k < Screen::kRows; ++k) {
      const int row = (first - 1 + k) % Screen::kRows + 1;
      for (int col = 1; col <= Screen::kCols; ++col) {
        std::size_t i = static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1);
        if (all || painted[i] != latest[i]) {
          painted[i] = latest[i];
          if (row == Screen::kRows && col == Screen::kCols && lastCellScrolls) continue;
          output->MoveTo(col, row);
          output->Put(LookOfCell(latest[i]), GlyphBytes(latest[i].ch, utf8), Screen::kCols);
        }
      }
    }
    paintedValid = true;
    paintedMode = latestMode;
    // A hidden cursor is put in its place only once it shows.
    if (cursorVisible) output->MoveTo(cursorCol, cursorRow);
    Send(output->Take());
    SetCursorState(cursorVisible ? 1 : 0);
  }

  void GiveBack() {
    if (released) return;
    released = true;
    sigset_t terminating = TerminatingSet(), before;
    pthread_sigmask(SIG_BLOCK, &terminating, &before);
    int state = kHeld;
    if (!g_hold.compare_exchange_strong(state, kGivingBack)) {
      // A handler on another thread has the terminal and is ending the
      // process: curses must not write in between.
      for (;;) pause();
    }
    EndCurses(term, linuxConsole);
    term = nullptr;
    UncatchFatalSignals(before);
  }
};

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

  g_restore = RestoreState{};
  g_restore.haveModes = tcgetattr(STDIN_FILENO, &g_restore.modes) == 0;

  // Until the reset string is ready a terminating signal waits; a crash
  // signal simply ends the process.
  sigset_t terminating = TerminatingSet(), before;
  pthread_sigmask(SIG_BLOCK, &terminating, &before);
  CatchFatalSignals();

  impl->term = newterm(nullptr, stdout, stdin);
  if (impl->term == nullptr) {
    UncatchFatalSignals(before);
    error = std::string("the terminal type '") + termName + "' is unknown or unusable";
    return nullptr;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<const char*>(-1)) {
    EndCurses(impl->term, false);
    UncatchFatalSignals(before);
    error = std::string("the terminal '") + termName + "' cannot place the cursor";
    return nullptr;
  }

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

  const char* noColor = std::getenv("NO_COLOR");
  bool colourWanted = !(noColor != nullptr && *noColor != '\0');
  if (colourWanted && has_colors() && start_color() == OK) {
    impl->palette = ChoosePalette(COLORS, COLOR_PAIRS);
    InitPairs(impl->palette);
  }

  // What a signal handler writes to give the terminal back.
  AppendCap("sgr0");
  AppendCap("cnorm");
  AppendCap("rmkx");
  AppendCap("rmcup");
  if (impl->linuxConsole) AppendText("\033[10]\033[11]");
  g_restore.outFd = STDOUT_FILENO;
  g_restore.inFd = STDIN_FILENO;
  g_hold.store(kHeld);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);

  const bool colours = impl->palette != Palette::Mono;
  if (colours)
    for (std::size_t pair = 0; pair < impl->pairColours.size() && static_cast<int>(pair) < COLOR_PAIRS;
         ++pair) {
      short fg = -1, bg = -1;
      if (pair_content(static_cast<short>(pair), &fg, &bg) == OK) impl->pairColours[pair] = {fg, bg};
    }
  impl->output = std::make_unique<TerminalOutput>(StringsOfTerminal(colours));
  impl->lastCellScrolls =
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
