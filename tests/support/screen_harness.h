#pragma once
// A program object for screen tests: a headless display, the cell screen,
// scripted keys and a host file service over a temporary drive C.
//
//   gp::test::ScreenHarness h;
//   h.keys.Add({"abc", gp::Ext(gp::key::Up)});
//   RunSomeScreen(h.p);
//   EXPECT_EQ(h.Row(1), "...");              // readable UTF-8
//   EXPECT_EQ(h.Attr(12, 15), 0x6E);
//
// Rows read from the screen buffer itself; what the display was last shown
// (at the last flush) is in h.display.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/cp437.h"
#include "platform/headless_display.h"
#include "platform/host_file_service.h"
#include "platform/screen.h"
#include "platform/scripted_keys.h"
#include "support/temp_drive.h"

namespace gp::test {

// A code page 437 byte string as UTF-8, through the program's own table.
inline std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) {
    char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

struct ScreenHarness {
  // startMode: the display's mode at start (video::Color80 or video::Mono).
  explicit ScreenHarness(int startMode = video::Color80)
      : display(startMode), con(display), fs(drive.Table()), p(fs, con, keys) {}

  TempDrive drive{'C'};
  HeadlessDisplay display;
  Screen con;
  ScriptedKeys keys;
  HostFileService fs;
  Program p;

  // Row `row` as 80 code page 437 bytes.
  std::string RowBytes(int row) const { return con.RowText(row); }
  // Row `row` as UTF-8 (box lines as ═ ║ ─ ...), all 80 cells.
  std::string Row(int row) const { return Cp437ToUtf8(con.RowText(row)); }
  // Columns first..last of a row as UTF-8.
  std::string Text(int first, int last, int row) const {
    return Cp437ToUtf8(con.RowText(row).substr(static_cast<std::size_t>(first - 1),
                                               static_cast<std::size_t>(last - first + 1)));
  }
  std::uint8_t Attr(int col, int row) const { return con.At(col, row).attr; }
  std::uint8_t Char(int col, int row) const { return con.At(col, row).ch; }
  // True when every cell of columns first..last of the row has attribute a.
  bool AllAttr(int first, int last, int row, std::uint8_t a) const {
    for (int col = first; col <= last; ++col)
      if (Attr(col, row) != a) return false;
    return true;
  }
};

}  // namespace gp::test
