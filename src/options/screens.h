#pragma once
// The screens that the options menu leads to, and the area below the title that each of
// them fills first.

#include <functional>
#include <optional>

namespace brazzel {

struct Program;

// Everything below the options menu's title.
void clearWorkArea(Program& p);

// What the installation and the removal screens ask first.
enum class Kind { Figure, Landscape };
// Shows 1 for a figure and 2 for a landscape on the cleared work area, runs `ready` (the
// screen opens its file) and waits for 1, 2 or ESC: nothing for ESC.
std::optional<Kind> chooseKind(Program& p, const std::function<void()>& ready);

// Entry 4 of the options menu: one figure or one landscape added.
void installationScreen(Program& p);
// Entry 5: one figure or one landscape taken out.
void removalScreen(Program& p);

}  // namespace brazzel
