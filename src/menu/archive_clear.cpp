#include "menu/archive_clear.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/file_service.h"
#include "frame/errors.h"
#include "term/screen.h"
#include "tree/tree_types.h"
#include "ui/keyboard.h"
#include "ui/number_text.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// Row 25 during and after a run: the files counter right-aligned in columns
// 25..29, the directories counter in 42..44.
constexpr int kFilesColumn = 25;
constexpr std::size_t kFilesWidth = 5;
constexpr int kDirsColumn = 42;
constexpr std::size_t kDirsWidth = 3;
// Counters drawn at most this often; the last values always.
constexpr std::chrono::milliseconds kDrawEvery{50};

bool Confirmed(Machine& m, Pen pen) {
  Screen& con = m.con;
  SetColor(pen, ColorRole::LegendText);
  con.GotoXY(1, 25);
  con.Write("         Confirm Clear Archive Bit On All Files in All Directories (Y/N)");
  SetColor(pen, ColorRole::LegendBlink);
  con.GotoXY(1, 25);
  con.Write("         Confirm");
  con.GotoXY(68, 25);
  con.Write("(Y/N)");
  SetColor(pen, ColorRole::LegendText);
  return WaitKeyUpper(m) == 'Y';
}

// The directories of the tree, each before its subdirectories and these in
// name order, as the tree holds them. The walk keeps its own stack of the
// siblings still to come, so a tree of any depth costs no recursion.
void InPreOrder(DirNode* node, std::vector<DirNode*>& out) {
  std::vector<DirNode*> later;
  while (node != nullptr) {
    out.push_back(node);
    if (node->NextSibling != nullptr) later.push_back(node->NextSibling);
    node = node->FirstChild;
    if (node == nullptr && !later.empty()) {
      node = later.back();
      later.pop_back();
    }
  }
}

class Counters {
 public:
  explicit Counters(Pen pen) : pen_(pen) {}

  void Start() {
    SetColor(pen_, ColorRole::LegendText);
    pen_.con.GotoXY(1, 25);
    pen_.con.Write("  Clear Archive Bit from      File(s) in     Directories.");
    pen_.con.ClrEol();
    Draw();
  }

  void Add(std::int64_t files, bool directory) {
    files_ += files;
    directories_ += directory ? 1 : 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - drawn_ < kDrawEvery) return;
    Draw();
    pen_.con.Flush();  // no key is awaited while the walk runs
  }

  void Finish() {
    Draw();
    pen_.con.GotoXY(59, 25);
    const TextPiece legend[] = {{"ESC", ColorRole::LegendKey}, {" to exit", ColorRole::LegendText}};
    WritePieces(pen_, legend);
    pen_.con.ClrEol();
  }

 private:
  void Draw() {
    SetColor(pen_, ColorRole::LegendKey);
    pen_.con.GotoXY(kFilesColumn, 25);
    pen_.con.Write(ShortCount(files_, kFilesWidth));
    pen_.con.GotoXY(kDirsColumn, 25);
    pen_.con.Write(ShortCount(directories_, kDirsWidth));
    drawn_ = std::chrono::steady_clock::now();
  }

  Pen pen_;
  std::int64_t files_ = 0;
  std::int64_t directories_ = 0;
  std::chrono::steady_clock::time_point drawn_{};
};

void ShowRefusal(Machine& m, const FrameState& frame, DosError dosError) {
  const ErrorCode message = AttributeFailureMessage(dosError);
  const Pen pen = PenOf(m, frame);
  DrawMessageBox(pen);
  ShowError(m, frame, message != ErrorCode::None ? message : ErrorCode::AttributesNotChanged);
  ClearMessageBox(pen);
}

}  // namespace

bool ClearArchiveEverywhere(Machine& m, const FrameState& frame, TreeState& tree, DirNode& root) {
  const Pen pen = PenOf(m, frame);
  if (!Confirmed(m, pen)) return false;

  // The walk starts at the root, never at a sibling it might have.
  std::vector<DirNode*> nodes{&root};
  InPreOrder(root.FirstChild, nodes);
  std::vector<std::string> paths;
  paths.reserve(nodes.size());
  for (const DirNode* node : nodes) paths.push_back(node->Path);

  Counters counters(pen);
  counters.Start();
  std::vector<bool> cleared(nodes.size(), false);
  std::int64_t refused = 0;
  DosError firstError = DosError::None;
  // Only what the disk really changed is counted and taken off a
  // directory's count: an entry whose change failed still reads as
  // changed, and the tree keeps showing it.
  m.fs.ClearArchiveBits(paths, [&](const FileService::ArchiveClearReport& r) {
    DirNode& node = *nodes[r.directory];
    node.ArchiveCount -= static_cast<std::int32_t>(r.cleared);
    if (r.cleared > 0) cleared[r.directory] = true;
    if (r.refused > 0 && refused == 0) firstError = r.error;
    refused += r.refused;
    counters.Add(r.cleared, r.finished && cleared[r.directory]);
  });
  counters.Finish();
  // The summary alone would say "0 File(s)" on a write-protected drive and
  // leave the tree highlighted without a word: the first refusal says why.
  if (refused > 0) ShowRefusal(m, frame, firstError);
  // Drives without extended attributes keep what was cleared in memory
  // until now.
  EndCommand(m, frame);

  tree.ArchiveDirsOnly = false;
  return true;
}

}  // namespace gp
