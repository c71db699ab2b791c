/*
 * Checks the box that reports a drive's space, and the function that turns a byte count into a
 * figure and a unit. SpaceOnDrive reads a drive letter and then either shows three figures and
 * waits for ESC, or shows an error and leaves on the next key; read 0 is therefore the question
 * and read 1 the result. The small helpers build the expected rows to the box's fixed columns.
 * Exact figures are checked on file systems mounted for the purpose, and on the conversion alone,
 * where no disk is involved.
 */
#include "menu/space_on_drive.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "menu/menu_fixture.h"
#include "menu/space_figures.h"
#include "support/temp_drive.h"
#include "term/scripted_keys.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::MenuFixture;

// The fill is a string and not a char because a box character takes several bytes in UTF-8. n
// counts columns: 55 and two edges give the 57 of the box.
std::string BoxEdge(const char* left, const char* fill, int n, const char* right) {
  std::string s = left;
  for (int i = 0; i < n; ++i) s += fill;
  return s + right;
}

// Columns 13..69 of a row.
std::string BoxRow(const MenuFixture& f, std::size_t read, int row) {
  return f.t.Seen(read, 13, 69, row);
}

// Inside the edges stand 9 blanks, a label of 17, a blank, the figure in 14 and 14 more for the
// unit and its margins, 55 in all. A label of another length would shift the right edge.
std::string LabelRow(const char* label, const std::string& figure) {
  return "║         " + std::string(label) + " " + figure + "  Bytes       ║";
}

// Right-aligns the text in 14 columns. It must not be longer than that, since the subtraction is
// unsigned; "99,999,999,999" just fits and gets no blanks.
std::string Figure(const char* text) {
  std::string s(text);
  return std::string(14 - s.size(), ' ') + s;
}

// Columns 23..61 of a label line: the label, a blank, the figure in 14
// columns, two blanks and the unit in 5.
std::string Line(const char* label, const char* figure, const char* unit) {
  // An empty unit, as with "unknown", becomes five blanks, so the comparison also shows that no
  // "Bytes" from the first drawing is left there.
  std::string u(unit);
  u.resize(5, ' ');
  return std::string(label) + " " + Figure(figure) + "  " + u;
}

// Drive C and, for the tests that want them, more drives.
struct SpaceRun {
  explicit SpaceRun(std::initializer_list<ScriptItem> keys,
                    std::initializer_list<const test::TempDrive*> others = {}) {
    // Start comes first, because the program given to SpaceOnDrive has to be the one that knows
    // the extra drives.
    f.t.Start({}, others);
    f.t.keys.Add(keys);
    SpaceOnDrive(f.t.p->m, f.t.p->frame);
  }
  MenuFixture f;
};

TEST(SpaceOnDrive, AsksInsideItsBoxAndEscReturnsAtOnce) {
  SpaceRun run({Plain(key::Esc)});
  const MenuFixture& f = run.f;
  EXPECT_EQ(f.t.Reads(), 1u);
  EXPECT_EQ(BoxRow(f, 0, 9), BoxEdge("╔", "═", 20, "") + " Space on Disk " + BoxEdge("", "═", 20, "╗"));
  EXPECT_EQ(BoxRow(f, 0, 10), "║   Enter Letter of Drive to Check (ESC to abort):      ║");
  EXPECT_EQ(BoxRow(f, 0, 11), BoxEdge("╠", "═", 55, "╣"));
  EXPECT_EQ(BoxRow(f, 0, 12), BoxEdge("║", " ", 55, "║"));
  EXPECT_EQ(BoxRow(f, 0, 13), LabelRow("Total Space     :", std::string(14, ' ')));
  EXPECT_EQ(BoxRow(f, 0, 15), LabelRow("Total Used      :", std::string(14, ' ')));
  EXPECT_EQ(BoxRow(f, 0, 17), LabelRow("Total Available :", std::string(14, ' ')));
  EXPECT_EQ(BoxRow(f, 0, 18), BoxEdge("║", " ", 55, "║"));
  EXPECT_EQ(BoxRow(f, 0, 19), BoxEdge("╚", "═", 55, "╝"));
  // Column 63 directly follows the colon of the prompt, and the letter typed is echoed there.
  EXPECT_EQ(f.t.SeenCursor(0).Column, 63);
  EXPECT_EQ(f.t.SeenCursor(0).Row, 10);
  // Box, title and labels in the box roles; ESC in the prompt stands out.
  EXPECT_TRUE(f.t.AllAttr(13, 33, 9, 0x6F));
  EXPECT_TRUE(f.t.AllAttr(34, 48, 9, 0x6E));
  EXPECT_TRUE(f.t.AllAttr(49, 69, 9, 0x6F));
  EXPECT_TRUE(f.t.AllAttr(23, 61, 13, 0x6E));
  EXPECT_TRUE(f.t.AllAttr(49, 51, 10, 0x6E));
  EXPECT_TRUE(f.t.AllAttr(17, 47, 10, 0x6F));
  EXPECT_FALSE(f.t.con.CursorVisible());
}

TEST(SpaceOnDrive, ReportsTheDriveAndOnlyEscLeaves) {
  // Only read 0 asks for a drive. The q comes after the report and is ignored like Return and Up,
  // not taken as another letter.
  SpaceRun run({"c", Plain(key::Return), Ext(key::Up), "q", Plain(key::Esc)});
  const MenuFixture& f = run.f;
  EXPECT_EQ(f.t.Reads(), 5u);
  EXPECT_EQ(f.t.Text(63, 63, 10), "C");
  struct statvfs vfs;
  ASSERT_EQ(statvfs(f.t.drive.Root().c_str(), &vfs), 0);
  // f_blocks and f_bavail both count in units of f_frsize, so both are multiplied by it, in 64
  // bits to hold large disks.
  const std::uint64_t total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  const std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  // Other programs write to this disk meanwhile: the total is exact, the
  // rest is checked for its form.
  const SpaceFigure figure = SpaceFigureOf(total, Rounding::Up);
  EXPECT_EQ(f.t.Text(40, 61, 13), " " + figure.figure + "  " + figure.unit);
  EXPECT_EQ(f.t.Text(23, 39, 17), "Total Available :");
  // Figures are right-aligned to column 54, so a character there shows that one was written,
  // whatever its value.
  EXPECT_NE(f.t.Text(54, 54, 17), " ");
  EXPECT_NE(f.t.Text(54, 54, 15), " ");
  EXPECT_GT(total, free);
  EXPECT_TRUE(f.t.AllAttr(41, 54, 13, 0x6F));
}

TEST(SpaceOnDrive, ADriveThatCannotBeCheckedIsReportedInTheBox) {
  test::TempDrive missing('D');
  // The drive's directory is a name that is never created below an existing one. E thus has an
  // entry in the table but nothing behind it, unlike Q, which has no entry at all.
  const std::string gone = missing.Root() + "/GONE";
  struct Case {
    const char* what;
    ScriptItem key;
    const char* message;
  };
  const Case cases[] = {
      {"a digit", "1", "Invalid drive letter"},
      {"a letter without a drive", "q", "Invalid drive letter"},
      {"an extended key", Ext(key::F1), "Invalid drive letter"},
      {"a drive whose directory is missing", "e", "Drive not ready"},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    DriveTable table = f.t.drive.Table();
    table.SetDrive('E', gone, "/");
    f.t.Start(table);
    // Unlike after a report, the x is enough to leave, as the two reads confirm.
    f.t.keys.Add({c.key, "x"});
    SpaceOnDrive(f.t.p->m, f.t.p->frame);
    EXPECT_EQ(f.t.Reads(), 2u) << c.what;
    EXPECT_NE(f.t.Seen(1, 15).find(c.message), std::string::npos) << c.what << ": " << f.t.Seen(1, 15);
    // The message takes the row of Total Used, and the labels above and below it must be wiped.
    // The 40 columns end at 62, short of the box's right edge.
    for (int row : {13, 17}) {
      EXPECT_EQ(f.t.Seen(1, 23, 62, row), std::string(40, ' ')) << c.what << " row " << row;
      EXPECT_TRUE(f.t.AllAttr(23, 62, row, 0x6F)) << c.what << " row " << row;
    }
    EXPECT_EQ(f.t.Seen(1, 13, 13, 17), "║") << c.what;
  }
}

TEST(SpaceOnDrive, CheckingADriveLeavesItsCurrentDirectoryAtItsRoot) {
  test::TempDrive d('D');
  d.MakeDir("WORK");
  MenuFixture f;
  f.t.Start({}, {&d});
  Machine& m = f.t.p->m;
  // D gets a current directory other than its root, and C is changed last. The check must then put
  // D back at its root and leave C as the default drive.
  ASSERT_TRUE(m.fs.ChangeDir("D:\\WORK"));
  ASSERT_TRUE(m.fs.ChangeDir("C:\\"));
  f.t.keys.Add({"d", Plain(key::Esc)});
  SpaceOnDrive(m, f.t.p->frame);
  std::string current;
  ASSERT_TRUE(m.fs.GetCurrentDir('D', current));
  EXPECT_EQ(current, "D:\\");
  EXPECT_EQ(m.fs.DefaultDrive(), 'C');
}

// Real file systems of known size, mounted over drive D (as root).
class MountedDrive {
 public:
  MountedDrive(const char* type, const char* options) {
    // Without root the mount is not even tried, and a mount that fails is no error here: the test
    // asks Mounted() and skips.
    mounted_ = geteuid() == 0 && mount(type, d.Root().c_str(), type, 0, options) == 0;
  }
  ~MountedDrive() {
    // The destructor body runs before d is destroyed, so the file system is detached while its
    // directory still exists. MNT_DETACH takes it away even if something is still using it.
    if (mounted_) umount2(d.Root().c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  test::TempDrive d{'D'};

 private:
  bool mounted_ = false;
};

TEST(SpaceOnDrive, FiguresOfFileSystemsOfKnownSize) {
  struct Case {
    const char* what;
    const char* type;
    const char* options;
    const char* total;
    const char* totalUnit;
    const char* used;
    const char* usedUnit;
    const char* free;
    const char* freeUnit;
  };
  // Each file system empty, so that all of it is free.
  const Case cases[] = {
      {"a 4 MiB tmpfs", "tmpfs", "size=4m", "4,194,304", "Bytes", "0", "Bytes", "4,194,304", "Bytes"},
      // Beyond what 32 bits hold.
      {"a 3 GiB tmpfs", "tmpfs", "size=3g", "3,221,225,472", "Bytes", "0", "Bytes", "3,221,225,472",
       "Bytes"},
      // Beyond the 14 columns: in binary units, each figure with its own.
      {"a tmpfs of 10^12 bytes", "tmpfs", "size=1000000000000", "976,562,500", "KiB", "0", "Bytes",
       "976,562,500", "KiB"},
      {"a 5 TiB tmpfs", "tmpfs", "size=5t", "5,368,709,120", "KiB", "0", "Bytes", "5,368,709,120",
       "KiB"},
      // The total rounded up, the free space down.
      {"a tmpfs of 10^15 bytes", "tmpfs", "size=1000000000000000", "953,674,317", "MiB", "0", "Bytes",
       "953,674,316", "MiB"},
      // No blocks at all: no fixed size, never "0 free".
      {"a ramfs", "ramfs", nullptr, "unknown", "", "unknown", "", "unknown", ""},
  };
  for (const Case& c : cases) {
    MountedDrive mounted(c.type, c.options);
    // Skipping returns from the whole test, so the first type that cannot be mounted also ends the
    // cases after it.
    if (!mounted.Mounted()) GTEST_SKIP() << "cannot mount " << c.type << " (needs root)";
    MenuFixture f;
    f.t.Start({}, {&mounted.d});
    f.t.keys.Add({"d", Plain(key::Esc)});
    SpaceOnDrive(f.t.p->m, f.t.p->frame);
    // Read 1 is the ESC that follows the report, so its picture holds the finished figures.
    EXPECT_EQ(f.t.Seen(1, 23, 61, 13), Line("Total Space     :", c.total, c.totalUnit)) << c.what;
    EXPECT_EQ(f.t.Seen(1, 23, 61, 15), Line("Total Used      :", c.used, c.usedUnit)) << c.what;
    EXPECT_EQ(f.t.Seen(1, 23, 61, 17), Line("Total Available :", c.free, c.freeUnit)) << c.what;
  }
}

TEST(SpaceFigureOf, FullWhileItFitsThenInBinaryUnitsRoundedItsWay) {
  struct Case {
    std::optional<std::uint64_t> bytes;
    Rounding rounding;
    const char* figure;
    const char* unit;
  };
  const std::uint64_t kTiB = 1ull << 40;
  // Bytes are shown as long as the figure with its commas fits 14 columns. 100,000,000,000 needs
  // 15, so it is divided by 1024 and gives 97,656,250 KiB. The next unit is taken when even that
  // is too wide: 1000 TiB would be 1,073,741,824,000 KiB and becomes 1,048,576,000 MiB. Rounding
  // matters only when there is a remainder: 10^12 + 1 bytes give 976,562,501 KiB up and
  // 976,562,500 down.
  const Case cases[] = {
      {0, Rounding::Up, "0", "Bytes"},
      {1'000'000, Rounding::Down, "1,000,000", "Bytes"},
      {2'147'483'648, Rounding::Up, "2,147,483,648", "Bytes"},
      {99'999'999'999, Rounding::Up, "99,999,999,999", "Bytes"},
      {100'000'000'000, Rounding::Up, "97,656,250", "KiB"},
      // Twelve digits, which once stood against the label's colon.
      {999'999'995'904, Rounding::Down, "976,562,496", "KiB"},
      {1'000'000'000'001, Rounding::Up, "976,562,501", "KiB"},
      {1'000'000'000'001, Rounding::Down, "976,562,500", "KiB"},
      {1'024'000'000'000, Rounding::Down, "1,000,000,000", "KiB"},
      {1'000'000'000'000'000, Rounding::Up, "953,674,317", "MiB"},
      {1000 * kTiB, Rounding::Down, "1,048,576,000", "MiB"},
      {~std::uint64_t{0}, Rounding::Down, "17,179,869,183", "GiB"},
      {~std::uint64_t{0}, Rounding::Up, "17,179,869,184", "GiB"},
      {std::nullopt, Rounding::Up, "unknown", ""},
  };
  for (const Case& c : cases) {
    const SpaceFigure got = SpaceFigureOf(c.bytes, c.rounding);
    std::string unit(c.unit);
    unit.resize(5, ' ');
    EXPECT_EQ(got.figure, Figure(c.figure)) << c.bytes.value_or(0);
    EXPECT_EQ(got.unit, unit) << c.bytes.value_or(0);
  }
}

// Every size a 64-bit count can give keeps to its columns and has a unit.
TEST(SpaceFigureOf, EverySizeFitsItsColumns) {
  // Tries each power of two with its two neighbours, and each number made of ones only. Bit 0
  // brings in 0 and the largest 64-bit value, so both ends of the range are covered.
  for (int bit = 0; bit < 64; ++bit)
    for (const std::uint64_t bytes : {(1ull << bit) - 1, 1ull << bit, (1ull << bit) + 1, ~0ull >> bit})
      for (const Rounding rounding : {Rounding::Down, Rounding::Up}) {
        const SpaceFigure got = SpaceFigureOf(bytes, rounding);
        EXPECT_EQ(got.figure.size(), 14u) << bytes;
        EXPECT_EQ(got.unit.size(), 5u) << bytes;
        // A blank here would mean a count without a unit, which is reserved for an unknown size.
        EXPECT_NE(got.unit[0], ' ') << bytes;
        EXPECT_NE(got.figure.back(), ' ') << bytes;
      }
}

}  // namespace
}  // namespace gp
