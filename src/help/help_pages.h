#pragma once
// The help texts as data: every screen is a title at a fixed place and the
// lines of its body, whose rows follow from their order. The pager draws them and the tests read them;
// nothing else decides what a help screen shows.

#include <span>
#include <string_view>
#include <vector>

namespace gp {

// Body lines start in column 2 and hold at most 78 printable ASCII
// characters, so that they never reach column 80 and read the same whether
// the terminal shows code page 437 or its ASCII stand-ins.
inline constexpr int kHelpBodyColumn = 2;
inline constexpr int kHelpLineLength = 78;

// Every help text: the five topics of the topic menu and the help of the
// tree and directory screens.
enum class HelpTopic {
  Licence,
  Initialization,
  Introduction,
  Features,
  MenuItems,
  Tree,
  Directory,
};

struct HelpLine {
  int Row;
  std::string_view Text;
};

struct HelpPage {
  HelpTopic Topic;
  std::string_view Title;
  int Column;  // of the title's first character
  int Row;
  // One line a row, from two rows below the title on; "" leaves a row blank.
  std::span<const std::string_view> Text;
};

// The body's lines on their rows, in row order; blank rows are left out.
std::vector<HelpLine> BodyLines(const HelpPage& page);

// A topic's screens, first to last: one for a single-screen topic.
std::span<const HelpPage> HelpTopicPages(HelpTopic topic);

}  // namespace gp
