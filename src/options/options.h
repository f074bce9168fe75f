#pragma once
// The options menu: main-menu choice 3, with the settings, installation and removal.
namespace brazzel {

struct Program;

// Returns when ESC is pressed on the menu.
void optionsMenu(Program& p);

}  // namespace brazzel
