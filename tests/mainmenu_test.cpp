#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "files/delivered.h"
#include "harness.h"
#include "pixel_probes.h"
#include "shell/screens.h"
#include "ui/credits.h"
#include "ui/text.h"

namespace brazzel {
namespace {

// The program after a clean start (the delivered files, a catalogue with figures and
// landscapes), with `script` as the player's input; the script should begin after the
// start is over, at 3 s or later.
struct Menu {
    explicit Menu(std::string_view script, char sound = '1') : h(script) {
        test::copyGameFiles(h.dir);
        h.dir.write("brazzel.ini", std::string(1, sound) + " 6015 3 " + std::string(1200, ' '));
        systemCheck(p());
        EXPECT_LT(h.machine->elapsed(), 3.0);
    }
    Program& p() { return h.program(); }
    int at(int x, int y) { return h.screen().pixel(0, x, y); }
    std::vector<Tone> tones() { return h.machine->tones(); }
    // True when page 0 shows `text` at (x, y) in the colours given.
    bool shows(std::string_view text, int x, int y, int main, int shade) {
        const bool small = !text.empty() && text[0] == '#';
        const int n = static_cast<int>(text.size()) - (small ? 1 : 0);
        const int w = (small ? 6 : 12) * n, hgt = small ? 6 : 12;
        std::vector<uint8_t> before;
        for (int r = 0; r < hgt; ++r)
            for (int c = 0; c < w; ++c) before.push_back(static_cast<uint8_t>(at(x + c, y + r)));
        draw(p(), text, x, y, {main, shade});
        for (int r = 0; r < hgt; ++r)
            for (int c = 0; c < w; ++c)
                if (at(x + c, y + r) != before[r * w + c]) return false;
        return true;
    }

    test::Harness h;
};

constexpr int kMissTones = 31;  // effect 1

TEST(MainMenu, ClickZonesAreTestedAgainstThePointerCornerUpToTheirEdges) {
    const struct {
        int x, y, choice;  // 0: nothing chosen
    } cases[] = {
        {11, 13, 1},  {120, 52, 1}, {10, 13, 0},   {11, 12, 0},   {121, 13, 0}, {11, 53, 0},
        {125, 40, 0}, {60, 57, 0},  {11, 63, 2},   {120, 102, 2}, {60, 140, 3}, {60, 190, 4},
        {60, 240, 5}, {11, 263, 6}, {120, 302, 6}, {60, 303, 0},  {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Nothing chosen: the next press, on button 2, ends the menu.
        Menu menu("wait 3\nmove " + std::to_string(c.x) + " " + std::to_string(c.y) +
                  "\npress\nwait 0.2\nrelease\nmove 50 100\nwait 0.1\npress\n");
        int choice = mainMenu(menu.p());
        if (c.choice != 0) {
            EXPECT_EQ(choice, c.choice);
            EXPECT_LT(menu.h.machine->elapsed(), 3.05);
            EXPECT_TRUE(menu.tones().empty());
        } else {
            EXPECT_EQ(choice, 2);
            ASSERT_GE(menu.tones().size(), static_cast<size_t>(kMissTones));
            EXPECT_EQ(menu.tones().front().frequency, 500);
            EXPECT_EQ(menu.tones()[kMissTones - 1].frequency, 50);
        }
    }
}

TEST(MainMenu, AButtonHeldOutsideTheZonesSoundsAtEveryPass) {
    Menu menu("wait 3\nmove 300 250\npress\nwait 1\nrelease\nmove 11 13\nwait 0.1\npress\n");
    EXPECT_EQ(mainMenu(menu.p()), 1);
    std::vector<Tone> tones = menu.tones();
    EXPECT_EQ(tones.size() % kMissTones, 0u);
    // A pass is a frame and one effect (about 0.07 s): a second held gives more than ten.
    ASSERT_GE(tones.size() / kMissTones, 10u);
    for (size_t i = 0; i < tones.size(); i += kMissTones) EXPECT_EQ(tones[i].frequency, 500);
    EXPECT_LT(static_cast<double>(tones.back().end()) / kSampleRate, 4.1);
}

TEST(MainMenu, WithSoundOffAMissIsSilent) {
    Menu menu("wait 3\nclick 300 250\nwait 0.5\nclick 60 190\n", '0');
    EXPECT_EQ(mainMenu(menu.p()), 4);
    EXPECT_TRUE(menu.tones().empty());
}

TEST(MainMenu, KeysAreReadAndDroppedAndChooseNothing) {
    Menu menu(
        "wait 3\nkey ESC\nkey ENTER\nkey 1\nkey F1\nkey 6\nwait 0.5\ntype 123456\nwait 0.5\n"
        "click 60 190\n");
    std::vector<uint8_t> before, during;
    auto page = [&](std::vector<uint8_t>& into) {
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x)
                into.push_back(static_cast<uint8_t>(menu.at(x, y)));
    };
    menu.h.machine->at(2.9, [&] { page(before); });
    menu.h.machine->at(3.9, [&] { page(during); });
    EXPECT_EQ(mainMenu(menu.p()), 4);
    EXPECT_GE(menu.h.machine->elapsed(), 4.0);
    EXPECT_TRUE(before == during);
    EXPECT_TRUE(menu.p().machine.keys().empty());
    EXPECT_EQ(menu.p().machine.readKey(), "");
}

TEST(MainMenu, DrawsButtonsLabelsLogoAndCreditLineAndMovesItsPointer) {
    // The pointer starts at the clamped (4, 4) and moves while the button goes down.
    Menu menu("wait 3\nmove 300 250\nwait 0.5\nmove 100 196\npress\n");
    Point firstPointer{-1, -1};
    menu.h.machine->at(3.4, [&] { firstPointer = menu.p().pointer; });
    EXPECT_EQ(mainMenu(menu.p()), 4);
    EXPECT_EQ(firstPointer.x, 300);
    EXPECT_EQ(firstPointer.y, 250);

    const std::vector<test::PixelProbe> probes = {
        {3, 3, 7},     {636, 3, 15}, {636, 346, 15}, {3, 346, 15},  {0, 0, 8},
        {639, 349, 8}, {20, 60, 15}, {20, 20, 15},   {129, 20, 15}, {130, 20, 7},
        {130, 60, 7},  {21, 60, 7},  {20, 310, 15},  {20, 270, 15}, {130, 270, 7},
        {21, 310, 7},  {75, 25, 8},  {19, 40, 8},    {131, 40, 8},
    };
    test::expectPixels(menu.h.screen(), 0, probes);

    const struct {
        const char* text;
        int x, y;
    } labels[] = {{"SPIEL", 45, 34}, {"HILFE", 45, 84},    {"OPTIONEN", 27, 134},
                  {"INFO", 51, 184}, {"HISCORE", 33, 234}, {"ENDE", 51, 284}};
    for (const auto& label : labels) EXPECT_TRUE(menu.shows(label.text, label.x, label.y, 4, 12));

    ASSERT_LE(kCreditLine.size(), 31u);
    std::string credit = "#";
    credit += kCreditLine;
    EXPECT_TRUE(menu.shows(credit, 445, 339, 11, 14));
    int creditPixels = 0;
    for (int y = 339; y < 345; ++y)
        for (int x = 445; x < 635; ++x) creditPixels += menu.at(x, y) == 11;
    EXPECT_GT(creditPixels, 0);
    for (int y = 339; y < 345; ++y) EXPECT_EQ(menu.at(635, y), 8);

    // The pointer stands where the button went down, tip dark grey and white inside; the
    // places it left show the menu again.
    EXPECT_EQ(menu.at(100, 196), 7);
    EXPECT_EQ(menu.at(101, 198), 15);
    for (int y = 4; y < 19; ++y)
        for (int x = 4; x < 23; ++x) ASSERT_EQ(menu.at(x, y), 8) << x << "," << y;
    for (int y = 250; y < 265; ++y)
        for (int x = 300; x < 319; ++x) ASSERT_EQ(menu.at(x, y), 8) << x << "," << y;

    test::writePicture(menu.h.screen(), "", "mainmenu");

    // The logo: its black is the background, every other pixel as the sheet has it.
    Program& p = menu.p();
    loadBitmap(p, kLogoSheet.name);
    for (int r = 0; r < 122; ++r)
        for (int c = 0; c < 250; ++c) {
            int picture = p.screen.pixel(1, 5 + c, 56 + r);
            ASSERT_EQ(menu.at(274 + c, 113 + r), picture == 0 ? 8 : picture) << c << "," << r;
        }
}

}  // namespace
}  // namespace brazzel
