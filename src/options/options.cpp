#include "options/options.h"

#include <algorithm>
#include <array>
#include <string>

#include "files/catalogue.h"
#include "options/screens.h"
#include "platform/keyboard.h"
#include "platform/numbers.h"
#include "program/program.h"
#include "program/screen.h"
#include "ui/text.h"

namespace brazzel {

namespace {

constexpr Box kWorkArea{5, 25, 634, 344};  // leaves the title standing

constexpr Line kTitle{"OPTIONEN", 270, 10, kTitleColours};
constexpr std::array<Line, 6> kEntries{{
    {"1  KOMMENTAR", 50, 60, kTitleColours},
    {"2  SPIELZEIT", 50, 80, kTitleColours},
    {"3  SOUND", 50, 100, kTitleColours},
    {"4  FIGUR, LANDSCHAFT INSTALLIEREN", 50, 120, kTitleColours},
    {"5  FIGUR, LANDSCHAFT DEINSTALLIEREN", 50, 140, kTitleColours},
    {"ESC  STARTBILDSCHIRM", 50, 180, kTitleColours},
}};

constexpr char kEscape = static_cast<char>(keys::kEscape);
constexpr char kEnter = static_cast<char>(keys::kEnter);

// The three setting screens are built alike: a title, the keys, the setting's name and its
// value, which changes in memory with every key.
struct Setting {
    std::string_view name;  // the title and the label before the value
    std::string_view more, less;
    int valueX;
    int16_t Settings::*value;
    bool isGameTime;
    void (CatalogueImage::*set)(int16_t);
};
constexpr Setting kComments{"KOMMENTAR",
                            "1     - AN",
                            "2     - AUS",
                            138,
                            &Settings::comments,
                            false,
                            &CatalogueImage::setComments};
constexpr Setting kGameTime{"SPIELZEIT",
                            "1     - MEHR ",
                            "2     - WENIGER",
                            138,
                            &Settings::gameTime,
                            true,
                            &CatalogueImage::setGameTime};
constexpr Setting kSound{
    "SOUND", "1     - AN", "2     - AUS", 90, &Settings::sound, false, &CatalogueImage::setSound};

constexpr int kSettingTitleX = 20, kSettingTitleY = 30;
constexpr Line kConfirmLine{"ENTER - OK", 10, 50, kTitleColours};
constexpr int kKeyLinesX = 10, kMoreY = 70, kLessY = 90;
constexpr int kLabelX = 12, kValueY = 120;
constexpr int16_t kShortestGame = 30, kLongestGame = 999;

std::string valueText(const Setting& s, int16_t value) {
    // The trailing blank covers the last letter of "AUS" and the third digit after 100.
    if (s.isGameTime) return decimal(value) + " ";
    return value == 1 ? "AN " : "AUS";
}

int16_t boundedGameTime(int16_t seconds) {
    return std::clamp(seconds, kShortestGame, kLongestGame);
}

void settingScreen(Program& p, const Setting& s) {
    draw(p, s.name, kSettingTitleX, kSettingTitleY, kTitleColours);
    draw(p, kConfirmLine);
    draw(p, s.more, kKeyLinesX, kMoreY, kTitleColours);
    draw(p, s.less, kKeyLinesX, kLessY, kTitleColours);
    draw(p, s.name, kLabelX, kValueY, kTitleColours);

    int16_t& value = p.settings.*s.value;
    const int16_t remembered = value;
    for (;;) {
        draw(p, valueText(s, value), s.valueX, kValueY, kValueColours);
        const char key = p.machine.waitKey();
        if (key == kEnter) break;
        if (key == '1') value = s.isGameTime ? static_cast<int16_t>(value + 1) : 1;
        if (key == '2') value = s.isGameTime ? static_cast<int16_t>(value - 1) : 0;
        if (s.isGameTime) value = boundedGameTime(value);
        if (key == kEscape) {
            value = remembered;
            return;
        }
    }
    // A time from the file outside the range that ENTER confirms at once is written back as it
    // stands: only another key brings it into range.
    Catalogue catalogue(p);
    catalogue.open();
    if (catalogue.length() == kCatalogueLength) {
        CatalogueImage image = catalogue.image();
        (image.*s.set)(value);
        catalogue.store(image);
        return;
    }
    // A file of another length only something outside the game makes, and it may be of any
    // size: its header field is written where it stands, as the game always wrote it, and
    // every other byte and the length stay.
    const CatalogueImage header(catalogue.readHeader().text);
    CatalogueImage changed = header;
    (changed.*s.set)(value);
    catalogue.writeChanges(header, changed);
    catalogue.close();
}

}  // namespace

void clearWorkArea(Program& p) {
    fillBox(p.screen, kWorkArea, kBackground);
}

std::optional<Kind> chooseKind(Program& p, const std::function<void()>& ready) {
    constexpr Line kChoiceFigure{"1  FIGUR", 30, 30, kTitleColours};
    constexpr Line kChoiceLandscape{"2  LANDSCHAFT", 30, 50, kTitleColours};
    clearWorkArea(p);
    draw(p, kChoiceFigure);
    draw(p, kChoiceLandscape);
    ready();
    for (;;) {
        const char key = p.machine.waitKey();
        if (key == '1') return Kind::Figure;
        if (key == '2') return Kind::Landscape;
        if (key == static_cast<char>(keys::kEscape)) return std::nullopt;
    }
}

void optionsMenu(Program& p) {
    // The first visit after a start without a catalogue makes one; the settings in memory
    // stay as the system check set them. An empty file counts as none; a missing one is not
    // opened, which would make it empty until the new one stands.
    Catalogue catalogue(p);
    int32_t length = 0;
    if (!p.files.find(kCatalogueName).empty()) {
        catalogue.open();
        length = catalogue.length();
        catalogue.close();
    }
    if (length == 0) catalogue.store(CatalogueImage{});

    fillBox(p.screen, kFrameInterior, kBackground);
    draw(p, kTitle);
    for (;;) {
        clearWorkArea(p);
        for (const Line& entry : kEntries) draw(p, entry);
        char key = 0;
        do key = p.machine.waitKey();
        while (key != kEscape && (key < '1' || key > '5'));
        if (key == kEscape) return;
        clearWorkArea(p);
        switch (key) {
            case '1':
                settingScreen(p, kComments);
                break;
            case '2':
                settingScreen(p, kGameTime);
                break;
            case '3':
                settingScreen(p, kSound);
                break;
            case '4':
                installationScreen(p);
                break;
            default:
                removalScreen(p);
                break;
        }
    }
}

}  // namespace brazzel
