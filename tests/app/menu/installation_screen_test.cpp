/*
 * Runs the installation screen on scripted keys and checks its three switches: how they are drawn,
 * selected and flipped, and what a change of CrtColor does to colours and text mode. ESC ends the
 * screen and clears it, so nothing drawn can be looked at afterwards. Text is therefore taken from
 * the pictures kept at each read, and colours by a BeforeRead hook that runs while the box still
 * stands. Hooks and keys have to be in place before InstallationScreen is called.
 */
#include "menu/installation_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_fixture.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::MenuFixture;

// The index in this array is the number of the switch that Selected returns: 0 for CRT, 1 for Copy
// to Floppy, 2 for Load To.
constexpr int kLabelRows[] = {13, 15, 17};

// The installation screen with the settings as given and the keys, then ESC.
struct Install {
  Install(bool crtColor, const std::vector<ScriptItem>& keys) {
    // CrtColor is set before the screen runs, since the first drawing already takes its colours
    // from it. The other two switches keep their start values, shown as "Return required" and
    // "Tree".
    f.settings().CrtColor = crtColor;
    for (const ScriptItem& k : keys) f.t.keys.Add({k});
    f.t.keys.Add({Plain(key::Esc)});
    InstallationScreen(f.t.p->m, f.t.p->frame);
  }
  // The screen as it was when ESC was read.
  std::size_t Last() const { return f.t.Reads() - 1; }
  MenuFixture f;
};

// The label that stands out: 0, 1 or 2, by its colour against the others'.
int Selected(const MenuFixture& f) {
  // Stays -1 when all three labels have the same colour, as on a cleared screen, so no case can
  // pass by accident.
  int selected = -1;
  // At most one label differs, so two equal ones give the common colour. With 6F, 70, 6F the first
  // two disagree, the third settles it as 6F, and the loop returns 1.
  const std::uint8_t others = f.t.Attr(25, kLabelRows[0]) == f.t.Attr(25, kLabelRows[1])
                                  ? f.t.Attr(25, kLabelRows[0])
                                  : f.t.Attr(25, kLabelRows[2]);
  for (int i = 0; i < 3; ++i)
    if (f.t.Attr(25, kLabelRows[i]) != others) selected = i;
  return selected;
}

TEST(InstallationScreen, ShowsTheThreeSwitchesInTheirBox) {
  Install run(true, {});
  const MenuFixture& f = run.f;
  EXPECT_EQ(f.t.Seen(0, 13, 69, 9), "╔════════════════════ Installation ═════════════════════╗");
  EXPECT_EQ(f.t.Seen(0, 13, 69, 10), "║   Arrow key to select   Space Bar to switch setting   ║");
  EXPECT_EQ(f.t.Seen(0, 13, 69, 11), "╠═══════════════════════════════════════════════════════╣");
  EXPECT_EQ(f.t.Seen(0, 13, 69, 13), "║           CRT                           Color         ║");
  EXPECT_EQ(f.t.Seen(0, 13, 69, 15), "║           Copy to Floppy      Return required         ║");
  EXPECT_EQ(f.t.Seen(0, 13, 69, 17), "║           Load To                        Tree         ║");
  EXPECT_EQ(f.t.Seen(0, 13, 69, 19), "╚═══════════════════════════════════════════════════════╝");
}

TEST(InstallationScreen, LabelAndValueColoursFollowCrtColor) {
  struct Case {
    bool crtColor;
    std::uint8_t selected, others, values, box;
  };
  // Colour: roles 105 / 10 / 10; monochrome: roles 1 / 105 / 105.
  for (const Case& c : {Case{true, 0x70, 0x6F, 0x6F, 0x6F}, Case{false, 0x0F, 0x70, 0x70, 0x70}}) {
    MenuFixture f;
    f.settings().CrtColor = c.crtColor;
    // The colours as they stood before ESC changed the text mode.
    std::vector<std::uint8_t> seen;
    // Attr reads the screen as it is now, so the colours are collected in the hook, just before
    // ESC is read.
    f.t.BeforeRead(0, [&] {
      // Three labels, three values, the frame, and two places in the prompt: column 16 lies just
      // before "Arrow", column 30 is in "select". Only the first of these two has a colour of its
      // own, and only on a colour screen. The wanted list below must keep this order.
      seen = {f.t.Attr(25, 13), f.t.Attr(25, 15), f.t.Attr(25, 17), f.t.Attr(50, 13), f.t.Attr(45, 15),
              f.t.Attr(59, 17), f.t.Attr(13, 12), f.t.Attr(16, 10), f.t.Attr(30, 10)};
    });
    f.t.keys.Add({Plain(key::Esc)});
    InstallationScreen(f.t.p->m, f.t.p->frame);
    const std::vector<std::uint8_t> want = {
        c.selected, c.others, c.others, c.values,
        c.values,   c.values, c.box,    c.crtColor ? std::uint8_t{0x6E} : std::uint8_t{0x70},
        c.box};
    EXPECT_EQ(seen, want) << (c.crtColor ? "colour" : "monochrome");
  }
}

TEST(InstallationScreen, ArrowsAndTheirLettersSelectWithWrapAround) {
  struct Case {
    const char* what;
    std::vector<ScriptItem> keys;
    int selected;
  };
  // The arrow keys arrive as the codes of H and P, so the typed capitals act like them and the
  // small letters do not.
  const std::vector<Case> cases = {
      {"Up on CRT selects Load To", {Ext(key::Up)}, 2},
      {"Down on Load To selects CRT", {Ext(key::Up), Ext(key::Down)}, 0},
      {"Down twice", {Ext(key::Down), Ext(key::Down)}, 2},
      {"a typed P moves down", {"P"}, 1},
      {"a typed H moves up", {"H"}, 2},
      {"p and h do nothing", {"p", "h"}, 0},
      {"other keys do nothing", {Ext(key::Left), Plain(key::Return), "x"}, 0},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    int selected = -1;
    // Every item here is a single key, so n items use reads 0 to n - 1 and read n is the one that
    // gets ESC.
    f.t.BeforeRead(c.keys.size(), [&] { selected = Selected(f); });
    for (const ScriptItem& k : c.keys) f.t.keys.Add({k});
    f.t.keys.Add({Plain(key::Esc)});
    InstallationScreen(f.t.p->m, f.t.p->frame);
    EXPECT_EQ(selected, c.selected) << c.what;
  }
}

TEST(InstallationScreen, SpaceFlipsTheSelectedSwitch) {
  struct Case {
    const char* what;
    std::vector<ScriptItem> keys;
    bool crtColor, copyImmediate, startInTree;
    // The strings fill the whole value field, 10 columns for CRT and Load To and 15 for Copy to
    // Floppy. The leading blanks prove that "Immediate" wipes out all of the longer "Return
    // required".
    const char* values[3];
  };
  const std::vector<Case> cases = {
      {"CRT", {" "}, false, false, true, {"Monochrome", "Return required", "      Tree"}},
      {"Copy to Floppy",
       {Ext(key::Down), " "},
       true,
       true,
       true,
       {"     Color", "      Immediate", "      Tree"}},
      {"Load To",
       {Ext(key::Up), " "},
       true,
       false,
       false,
       {"     Color", "Return required", " Directory"}},
      {"twice on one switch",
       {Ext(key::Down), " ", " "},
       true,
       false,
       true,
       {"     Color", "Return required", "      Tree"}},
  };
  for (const Case& c : cases) {
    // Each case starts from Color, Return required and Tree, so besides the flipped switch it also
    // shows that the other two stay put.
    Install run(true, c.keys);
    const MenuFixture& f = run.f;
    const Settings& s = run.f.t.p->frame.settings;
    EXPECT_EQ(s.CrtColor, c.crtColor) << c.what;
    EXPECT_EQ(s.CopyImmediate, c.copyImmediate) << c.what;
    EXPECT_EQ(s.StartInTree, c.startInTree) << c.what;
    EXPECT_EQ(f.t.Seen(run.Last(), 50, 59, 13), c.values[0]) << c.what;
    EXPECT_EQ(f.t.Seen(run.Last(), 45, 59, 15), c.values[1]) << c.what;
    EXPECT_EQ(f.t.Seen(run.Last(), 50, 59, 17), c.values[2]) << c.what;
  }
}

// The box takes the new colours at once; the text mode follows on ESC,
// which clears the screen, changed or not.
TEST(InstallationScreen, ACrtChangeRecoloursAtOnceAndEscSetsTheTextMode) {
  MenuFixture f;
  std::uint8_t box = 0, label = 0, value = 0;
  // Read 1 falls between the space and ESC: the switch has been flipped and the box redrawn, but
  // the text mode has not been set yet.
  f.t.BeforeRead(1, [&] {
    box = f.t.Attr(13, 12);
    label = f.t.Attr(25, 13);
    value = f.t.Attr(50, 13);
  });
  f.t.keys.Add({" ", Plain(key::Esc)});
  InstallationScreen(f.t.p->m, f.t.p->frame);
  EXPECT_EQ(box, 0x70);
  EXPECT_EQ(label, 0x0F);
  EXPECT_EQ(value, 0x70);
  EXPECT_EQ(f.t.con.Mode(), video::Bw80);
  EXPECT_EQ(f.t.Row(13), std::string(80, ' '));
  EXPECT_FALSE(f.t.con.CursorVisible());

  // With no switch touched, ESC still sets the mode and clears the box.
  Install unchanged(true, {});
  EXPECT_EQ(unchanged.f.t.con.Mode(), video::Color80);
  EXPECT_EQ(unchanged.f.t.Row(13), std::string(80, ' '));
  Install back(false, {" "});
  EXPECT_EQ(back.f.t.con.Mode(), video::Color80);
  EXPECT_TRUE(back.f.t.p->frame.settings.CrtColor);
}

}  // namespace
}  // namespace gp
