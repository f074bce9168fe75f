#pragma once
// The updates of the game directory that the fault and the crash tests break off: the content
// before, the player's steps in the options menu (or a hiscore entry) that make the update,
// and what must hold of the catalogue and the hiscore table wherever one is broken off.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue.h"
#include "files/hiscore.h"
#include "options_scenario.h"
#include "platform/numbers.h"
#include "round/hiscore.h"

namespace brazzel::test {

struct Update {
    const char* name = "";
    std::vector<std::string> figures{};
    std::vector<Landscape> landscapes{};
    std::map<std::string, std::string> loose{};  // the player's own files beside them
    std::vector<std::string> steps{};            // in the options menu; none: a hiscore entry
    std::vector<std::string> goes{};             // the pictures that the update takes away
    bool catalogue = true;                       // false: no brazzel.ini at the start
    std::string hiscores{};                      // brazzel.dat at the start; "" for none
    float hits = 0;                              // of the round before the hiscore entry
};

inline void PrintTo(const Update& u, std::ostream* os) {
    *os << u.name;
}

inline std::string updateScript(const Update& u) {
    return u.steps.empty() ? "wait 3\ntype ANNA\nkey ENTER\nwait 1\nkey x\n"
                           : optionsScript(u.steps).text;
}

// The directory before the update, as the player left it.
inline void writeBefore(Harness& h, const Update& u) {
    copyGameFiles(h.dir);
    installContent(h, u.figures, u.landscapes);
    if (!u.catalogue) std::filesystem::remove(h.dir.path() / kCatalogueName);
    if (!u.hiscores.empty()) h.dir.write(kHiscoreName, u.hiscores);
    for (const auto& [name, bytes] : u.loose) h.dir.write(name, bytes);
}

// The update after the start: the options menu with the player's steps, or the hiscore entry.
// False when the main menu led elsewhere than to the options menu.
inline bool playTheUpdate(Program& p, const Update& u) {
    if (u.steps.empty()) {
        p.game.hits = u.hits;
        showHiscore(p);
        return true;
    }
    if (mainMenu(p) != 3) return false;
    optionsMenu(p);
    return true;
}

// A count of the catalogue's header, as the game uses it.
inline int16_t installedCount(const std::string& catalogue, HeaderField field) {
    return usableCount(static_cast<int16_t>(
        textToNumber(std::string_view(catalogue).substr(field.position - 1, field.length))));
}

// brazzel.ini and brazzel.dat in `now` are each as before the update or as after it; the
// names of those that are neither, or "".
inline std::string neitherBeforeNorAfter(const Listing& now, const Listing& before,
                                         const Listing& after) {
    std::string out;
    for (const char* name : {kCatalogueName, kHiscoreName}) {
        auto it = now.find(name), was = before.find(name), will = after.find(name);
        const bool asBefore = it == now.end() ? was == before.end()
                                              : was != before.end() && was->second == it->second;
        const bool asAfter = it != now.end() && will != after.end() && will->second == it->second;
        if (!asBefore && !asAfter) out += std::string(name) + " is neither as before nor after; ";
    }
    return out;
}

// A hiscore table of these scores, the players numbered.
inline std::string hiscoreTable(const std::vector<const char*>& scores) {
    std::string t;
    for (size_t k = 0; k < scores.size(); ++k)
        t += padded("SPIELER " + decimal(static_cast<int>(k + 1))) + scores[k];
    return t;
}

// Landscapes LAND 1 .. LAND n, each of its own colours.
inline std::vector<Landscape> numberedLandscapes(int n) {
    std::vector<Landscape> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({"LAND " + decimal(i), standardPositions(), static_cast<uint8_t>(i + 2),
                       static_cast<uint8_t>(i + 7)});
    return out;
}

inline std::vector<std::string> fiveFigures() {
    return {"A", "B", "C", "D", "E"};
}

// The updates that both tests break off.
inline Update landscapeInstallation() {
    std::vector<std::string> steps{"4", "2", "type WUESTE", "ENTER", "type WUESTEB", "ENTER"};
    for (int i = 0; i < 10; ++i) steps.push_back("type 100");
    return {.name = "InstallingALandscape",
            .figures = fiveFigures(),
            .landscapes = numberedLandscapes(1),
            .loose = {{"wueste.bmp", landscapeBmp(5)}, {"wuesteb.bmp", landscapeBmp(6)}},
            .steps = steps + std::vector<std::string>{"type OASE", "ENTER", "ESC"}};
}
inline Update figureRemovalInTheMiddle() {
    return {.name = "RemovingAFigureThatTheLastOneReplaces",
            .figures = fiveFigures(),
            .landscapes = numberedLandscapes(1),
            .steps = {"5", "1", "DOWN", "ENTER", "ESC"},
            .goes = {"figur2.bmp"}};
}
inline Update lastFigureRemoval() {
    return {.name = "RemovingTheLastFigure",
            .figures = fiveFigures(),
            .landscapes = numberedLandscapes(1),
            .steps = {"5", "1", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "ESC"},
            .goes = {"figur5.bmp"}};
}
inline Update landscapeRemovalInTheMiddle() {
    return {.name = "RemovingALandscapeThatTheLastOneReplaces",
            .figures = fiveFigures(),
            .landscapes = numberedLandscapes(3),
            .steps = {"5", "2", "ENTER", "ESC"},
            .goes = {"land1a.bmp", "land1b.bmp"}};
}
inline Update longerGameTime() {
    return {.name = "ALongerGameTime",
            .figures = fiveFigures(),
            .landscapes = numberedLandscapes(1),
            .steps = {"2", "1", "ENTER", "ESC"}};
}
inline Update hiscoreEntry() {
    return {.name = "AHiscoreEntry",
            .figures = fiveFigures(),
            .landscapes = numberedLandscapes(1),
            .hiscores = hiscoreTable({"090.00", "080.00", "070.00", "060.00", "050.00", "040.00",
                                      "030.00", "020.00", "010.00", "005.00"}),
            .hits = 45};
}

}  // namespace brazzel::test
