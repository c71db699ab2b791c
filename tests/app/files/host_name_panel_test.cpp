// The highlighted file's host name in the free rows of the directory
// screen's left panel: what it shows for names of every kind, and how it
// comes back after what is drawn over it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/dialog_fixture.h"

namespace gp::test {
namespace {

using enum ColorRole;

const PcKey kDown = Ext(key::Down), kUp = Ext(key::Up), kEsc = Plain(key::Esc);
const std::string kBlank(30, ' ');
const char* const kMark = "»";

// Rows 12 to 20 of the panel (columns 2 to 31) at the n-th read, as UTF-8.
std::vector<std::string> PanelSeen(const DialogRig& r, std::size_t n, int last = 20) {
  std::vector<std::string> rows;
  for (int row = 12; row <= last; ++row) rows.push_back(r.t.Seen(n, 2, 31, row));
  return rows;
}

// The panel as it should read: "Name:" and the lines of the name, each
// padded to 30 columns; blank rows without lines.
std::vector<std::string> Panel(const std::vector<std::string>& lines, int last = 20) {
  std::vector<std::string> rows;
  for (int row = 12; row <= last; ++row) {
    std::string text = lines.empty() ? "" : row == 12 ? "Name:" : "";
    const std::size_t line = static_cast<std::size_t>(row - 13);
    if (!lines.empty() && row > 12 && line < lines.size()) text = lines[line];
    int columns = 0;
    for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
    rows.push_back(text + std::string(static_cast<std::size_t>(30 - columns), ' '));
  }
  return rows;
}

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct NameCase {
  const char* what;
  std::string hostName;
  std::vector<std::string> lines;  // empty: the panel is blank
};

class HostNamePanelTest : public DialogTest {};

// One file of each kind, newest first in the order of the table; the cursor
// visits each in turn and the panel follows it, in its roles.
TEST_F(HostNamePanelTest, ShowsTheHighlightedFilesHostNameWhereItIsNotItsDosName) {
  const std::string n251 = Times("n", 251);
  const std::vector<NameCase> cases = {
      {"an alias", "My quarterly report.txt", {"My quarterly report.txt"}},
      {"an 8.3 name", "PLAIN.TXT", {}},
      {"an 8.3 name in lower case", "lower.txt", {}},
      {"a name of 255 bytes",
       n251 + ".txt",
       {Times("n", 30), Times("n", 30), Times("n", 30), Times("n", 30), Times("n", 30), Times("n", 30),
        Times("n", 30), Times("n", 29) + kMark}},
      {"controls and bytes of no character",
       "bad\x1b[31m\xff\xfe\x01name.txt",
       {"bad?[31m???name.txt"}},
      {"exactly 30 columns in 56 bytes", Times("\xc3\xa9", 26) + ".txt", {Times("é", 26) + ".txt"}},
      {"31 columns", Times("\xc3\xa9", 27) + ".txt", {Times("é", 27) + ".tx", "t"}},
      {"exactly eight rows",
       Times("w", 236) + ".txt",
       {Times("w", 30), Times("w", 30), Times("w", 30), Times("w", 30), Times("w", 30), Times("w", 30),
        Times("w", 30), Times("w", 26) + ".txt"}},
  };
  for (const NameCase& c : cases) r.File("DATA/" + c.hostName);
  r.Open();
  // The roles of the first, at its read, and of the 8.3 name after it:
  // blank in the normal role, as the frame leaves the panel.
  DialogRig::PanelSeen roles, blank;
  r.SeePanelAt(0,
               {{2, 12, "Name:", Heading},
                {7, 12, std::string(25, ' '), Normal},
                {2, 13, "My quarterly report.txt", BrightText},
                {25, 13, std::string(7, ' '), Normal},
                {2, 14, kBlank, Normal}},
               roles);
  std::vector<Drawn> blankRows;
  for (int row = 11; row <= 20; ++row) blankRows.push_back({1, row, std::string(32, ' '), Normal});
  r.SeePanelAt(1, blankRows, blank);
  r.Run({kDown, kDown, kDown, kDown, kDown, kDown, kDown, kUp, kEsc});
  EXPECT_EQ(roles.mismatches, "");
  EXPECT_EQ(blank.mismatches, "");
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(PanelSeen(r, i), Panel(cases[i].lines)) << cases[i].what;
  // Back up from the last: the name before it again.
  EXPECT_EQ(PanelSeen(r, cases.size()), Panel(cases[cases.size() - 2].lines));
}

// A box or a dialog drawn over the panel covers what it covers, and the
// name is whole again once it is gone; a rename to an 8.3 name leaves the
// panel blank, as the host file has that name now.
TEST_F(HostNamePanelTest, TheNameComesBackAfterWhatWasDrawnOverIt) {
  r.File("DATA/My quarterly report.txt");
  r.File("DATA/PLAIN.TXT");
  r.Open();
  const std::vector<std::string> shown = Panel({"My quarterly report.txt"});
  r.Run({"c", kEsc,                           // 0, 1: the copy prompt's message box
         Ext(key::F8), kEsc,                  // 2, 3: the rename panel
         Ext(key::F5), "c", kDown, kUp,       // 4-7: CHANGE ATTRIBUTE, the highlight moved
         kEsc, kEsc,                          // 8, 9: back from both stages
         Ext(key::F7), kEsc,                  // 10, 11: the search panel
         "r", "new.txt", Plain(key::Return),  // 12-20: renamed
         kEsc});                              // 21
  const std::size_t afterward[] = {2, 4, 10, 12};
  for (std::size_t n : afterward) EXPECT_EQ(PanelSeen(r, n), shown) << "read " << n;

  // Under the message box (columns 11 to 70 of rows 12 to 17) the panel's
  // first nine columns stay as they were.
  EXPECT_EQ(r.t.Seen(1, 2, 10, 12), "Name:    ");
  EXPECT_EQ(r.t.Seen(1, 2, 10, 13), "My quarte");
  EXPECT_EQ(r.t.Seen(1, 11, 11, 12), "╔");
  // Above a dialog of the lower rows the name stays; in CHANGE ATTRIBUTE it
  // follows the highlight there.
  EXPECT_EQ(PanelSeen(r, 3, 13), Panel({"My quarterly report.txt"}, 13));
  EXPECT_EQ(PanelSeen(r, 7, 13), Panel({}, 13));
  EXPECT_EQ(PanelSeen(r, 8, 13), Panel({"My quarterly report.txt"}, 13));
  EXPECT_EQ(r.t.Seen(7, 1, 31, 14), "       CHANGE ATTRIBUTE        ");

  EXPECT_EQ(PanelSeen(r, 21), Panel({}));
  EXPECT_EQ(r.Name(5), "NEW     .TXT");
  EXPECT_EQ(r.Attr("C:\\DATA\\NEW.TXT"), attr::Archive);
}

}  // namespace
}  // namespace gp::test
