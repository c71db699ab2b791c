#pragma once
// The help of the tree and directory screens: the help title bar over the
// screen's pages. The caller redraws its own screen afterwards; the cursor
// is left hidden.

namespace gp {

class HelpTerminal;

// Three pages.
void TreeHelp(HelpTerminal& term);
// Ten pages.
void DirectoryHelp(HelpTerminal& term);

}  // namespace gp
