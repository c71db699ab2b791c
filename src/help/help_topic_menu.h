#pragma once
// The help topic menu of the main menu: five topics, each chosen by its
// digit; ESC leaves. Returns with the cursor shown; the main menu redraws.

namespace gp {

class HelpTerminal;

void HelpTopicMenu(HelpTerminal& term);

}  // namespace gp
