#pragma once
// The screens of the program shell.
namespace brazzel {

struct Program;
class Raster;

// The colours of every screen, as the system check sets them after the mode switch.
void setGamePalette(Raster& screen);

// Graphics mode, palette, the start screen, the pictures and settings read from files.
void systemCheck(Program& p);
// The six buttons beside the logo; returns the chosen button 1..6.
int mainMenu(Program& p);

}  // namespace brazzel
