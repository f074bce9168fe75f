// The demo content: pictures that the game loads and shows well, and the installation that
// puts them into a game directory without ever replacing a file.
#include "demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "digest.h"
#include "files/catalogue.h"
#include "files/delivered.h"
#include "files/pictures.h"
#include "harness.h"
#include "picker.h"
#include "shell/screens.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;
using demo::Figure;
using demo::Landscape;
using demo::Picture;

// Numbered figures come first and the loose one last. EveryPictureIsTheSameToTheByte compares by
// position, so its table depends on this order.
std::vector<Figure> allFigures() {
    std::vector<Figure> f = demo::figures();
    f.push_back(demo::looseFigure());
    return f;
}

// The loose landscape goes last here too, which puts its two digests at the end of the pinned
// table.
std::vector<Landscape> allLandscapes() {
    std::vector<Landscape> l = demo::landscapes();
    l.push_back(demo::looseLandscape());
    return l;
}

// Names as the installation screen lets them be typed: capitals, digits, the blank and
// ! , - ? — at most 15 of them.
bool typeable(const std::string& name) {
    // Fifteen characters is the width of a name field in the catalogue; padded() in
    // expectedCatalogue would silently cut a longer name. A blank is refused only in front, so one
    // inside a name passes.
    if (name.empty() || name.size() > 15 || name.front() == ' ') return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string(" !,-?").find(c) != std::string::npos))
            return false;
    return true;
}

// Black pixels that the outside cannot reach through black: holes, where the landscape
// would show through the middle of a figure.
int enclosedBlack(const Picture& f) {
    // The result has one entry per pixel, with 1 marking a hole, so counting the ones gives the
    // number of enclosed pixels.
    const std::vector<uint8_t> hole = demo::holes(f);
    return static_cast<int>(std::count(hole.begin(), hole.end(), 1));
}

// --- the pictures ---

TEST(DemoPictures, EveryPictureLoadsThroughTheLoaderAsItWasDrawn) {
    // Each picture travels with a label, so that a failure names the figure or the version of the
    // landscape it concerns.
    std::vector<std::pair<std::string, Picture>> pictures;
    for (const Figure& f : allFigures()) pictures.push_back({f.name, f.picture});
    for (const Landscape& l : allLandscapes()) {
        pictures.push_back({l.name + " before", l.before});
        pictures.push_back({l.name + " after", l.after});
    }
    test::Harness h("key n");  // a warning would wait for a key; N restarts
    Program& p = h.program();
    for (const auto& [what, picture] : pictures) {
        // The same file is overwritten for each picture, so the loader has to read the new content
        // from disk every time round.
        h.dir.write("demo.bmp", demo::bmpFile(picture));
        try {
            loadBitmap(p, "demo.bmp");
        } catch (const Restart&) {
            // FAIL leaves the test at once: after a warning the remaining pictures are not tried.
            FAIL() << what << " ends in a warning";
        }
        // Mismatches are counted and reported once per picture. A landscape has 630 * 290 = 182700
        // pixels, and a check on each would flood the output. The loader puts the picture's top
        // left pixel at (5, 56) of page 1, hence the offsets.
        int wrong = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                wrong += p.screen.pixel(1, 5 + x, 56 + y) != picture.at(x, y);
        EXPECT_EQ(wrong, 0) << what;
    }
}

TEST(DemoPictures, FiguresStandOnTheirBottomLineWithNoBlackInside) {
    std::set<std::string> names;
    for (const Figure& f : allFigures()) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(typeable(f.name));
        EXPECT_TRUE(names.insert(f.name).second) << "two figures share a name";
        // The sizes are asserted, not just expected, because the loops below index up to (49, 69)
        // and would read outside a smaller picture.
        ASSERT_EQ(f.picture.width, 50);
        ASSERT_EQ(f.picture.height, 70);
        ASSERT_EQ(f.picture.pixels.size(), 50u * 70u);
        EXPECT_EQ(enclosedBlack(f.picture), 0);
        // bottom counts the non-black pixels of row 69, the last one, and body those of the whole
        // figure. Of 3500 pixels, a body must cover 1167 to 2624: more than a third and less than
        // three quarters.
        int bottom = 0, body = 0;
        for (int x = 0; x < 50; ++x) bottom += f.picture.at(x, 69) != 0;
        for (uint8_t v : f.picture.pixels) body += v != 0;
        EXPECT_GT(bottom, 4) << "floats above its target position";
        EXPECT_GT(body, 50 * 70 / 3) << "too small to aim at";
        EXPECT_LT(body, 50 * 70 * 3 / 4) << "no figure shape: the landscape must show around it";
    }
}

TEST(DemoPictures, EnclosedBlackIsFoundWhereverItHides) {
    // Despite its name the shape starts as a solid square of 20 by 20 in attribute 15. The black
    // around it reaches the border of the picture, so it counts as outside and the first result is
    // 0.
    Picture ring{50, 70, std::vector<uint8_t>(50 * 70, 0)};
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) ring.pixels[y * 50 + x] = 15;
    EXPECT_EQ(enclosedBlack(ring), 0);
    // Two neighbouring pixels in the middle turn black, at (20, 20) and (21, 20). Neither touches
    // the outside, so both count.
    ring.pixels[20 * 50 + 20] = 0;
    ring.pixels[20 * 50 + 21] = 0;
    EXPECT_EQ(enclosedBlack(ring), 2);
    // Filling (20, 20) again leaves one hole at (21, 20). The new black pixel at (21, 10) lies in
    // the square's top row and joins the black of row 9 above it, so the count is 1 and not 2.
    ring.pixels[20 * 50 + 20] = 15;
    ring.pixels[10 * 50 + 21] = 0;  // a notch in the edge is outside, not a hole
    EXPECT_EQ(enclosedBlack(ring), 1);
}

TEST(DemoPictures, LandscapesHaveTwoVersionsAndFivePlacesInsideThePlayfield) {
    std::set<std::string> names;
    for (const Landscape& l : allLandscapes()) {
        SCOPED_TRACE(l.name);
        EXPECT_TRUE(typeable(l.name));
        EXPECT_TRUE(names.insert(l.name).second);
        for (const Picture* pic : {&l.before, &l.after}) {
            EXPECT_EQ(pic->width, 630);
            EXPECT_EQ(pic->height, 290);
            EXPECT_EQ(pic->pixels.size(), 630u * 290u);
        }
        // The destroyed version is the darker one: most of it black, dark grey or dark red.
        auto dark = [](const Picture& pic) {
            // The share is taken over all pixels of the picture. With 182700 of them, the version
            // after must have more than 91350 dark ones and the version before fewer than 45675,
            // so a pair that was swapped by mistake fails both checks.
            size_t n = 0;
            for (uint8_t v : pic.pixels) n += v == 0 || v == 1 || v == 7;
            return static_cast<double>(n) / pic.pixels.size();
        };
        EXPECT_GT(dark(l.after), 0.5);
        EXPECT_LT(dark(l.before), 0.25);
        std::set<std::pair<int, int>> places;
        for (const demo::Target& t : l.targets) {
            // The limits follow from a figure of 50 by 70 pixels. x is its left column, so 585 +
            // 49 = 634 is the rightmost fit. y is the row just below its feet: 126 - 70 = 56 is
            // the highest top row and 346 - 1 = 345 the lowest bottom row.
            EXPECT_GE(t.x, 5);
            EXPECT_LE(t.x, 585);
            EXPECT_GE(t.y, 126);
            EXPECT_LE(t.y, 346);
            // The figure's rectangle lies inside the playfield (5, 56)-(634, 345).
            EXPECT_GE(t.x, 5);
            EXPECT_LE(t.x + 49, 634);
            EXPECT_GE(t.y - 70, 56);
            EXPECT_LE(t.y - 1, 345);
            places.insert({t.x, t.y});
        }
        // A set keeps equal pairs once, so fewer than five entries mean that two targets share
        // both coordinates.
        EXPECT_EQ(places.size(), 5u) << "two target positions coincide";
    }
}

// Every picture's file, pinned: the drawing code may be rearranged, but what it draws stays
// the same to the byte. A digest changes only when a picture is meant to change.
TEST(DemoPictures, EveryPictureIsTheSameToTheByte) {
    struct Case {
        std::string what;
        uint64_t digest;
    };
    // The order must be that of the two loops below: the figures, then before and after for each
    // landscape, with the loose ones last in their group. A new picture needs its line at the
    // matching place, or the names after it no longer agree.
    const std::vector<Case> expected = {
        {"SOLDAT", 0xedf8f2f71fcd8001u},       {"ROBOTER", 0xef2bad12c5cf8fc3u},
        {"GESPENST", 0xa1fc7575311736afu},     {"COWBOY", 0x62cff58794719570u},
        {"MONSTER", 0x201f581ffa05740u},       {"CLOWN", 0x1c288fd1999ee296u},
        {"PIRAT", 0xb788ec1bb047e4ffu},        {"DORF before", 0x6cc7894b70838a28u},
        {"DORF after", 0x13c9d83fca378fb3u},   {"HAFEN before", 0x973b90b9777691c5u},
        {"HAFEN after", 0xea25fac1e29c3316u},  {"BURG before", 0x66d2624b645f59fu},
        {"BURG after", 0x2c394ca847f8969du},   {"WUESTE before", 0x961c95fd6fd8ca39u},
        {"WUESTE after", 0x4174e7e3726d6ecdu},
    };
    std::vector<Case> drawn;
    // The digest covers the whole file that bmpFile builds, header included. A change in how the
    // file is encoded therefore shows here even if no pixel differs.
    for (const Figure& f : allFigures())
        drawn.push_back({f.name, test::fnv1a64(demo::bmpFile(f.picture))});
    for (const Landscape& l : allLandscapes()) {
        drawn.push_back({l.name + " before", test::fnv1a64(demo::bmpFile(l.before))});
        drawn.push_back({l.name + " after", test::fnv1a64(demo::bmpFile(l.after))});
    }
    // The loop indexes both lists with one counter, so unequal lengths have to stop the test here.
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].what, expected[i].what);
        EXPECT_EQ(drawn[i].digest, expected[i].digest)
            << drawn[i].what << " now digests to 0x" << std::hex << drawn[i].digest;
    }
}

// --- the installation ---

// The catalogue as the layout defines it, built here by hand: header, 20 figure records of
// 15 bytes, 20 landscape records of a 15-byte name and ten 3-character coordinates.
std::string expectedCatalogue() {
    // Only the numbered content goes into the catalogue. The loose figure and landscape are left
    // out, which is why this uses demo::figures() and not allFigures().
    const std::vector<Figure> figs = demo::figures();
    const std::vector<Landscape> lands = demo::landscapes();
    std::string bytes = "1 60";
    bytes += "1";
    // Each count is left-aligned in two characters: 6 figures and 3 landscapes give "6 3 ". Two
    // counts of up to 99 and the final zero need five bytes of the eight.
    char counts[8];
    std::snprintf(counts, sizeof counts, "%-2zu%-2zu", figs.size(), lands.size());
    bytes += counts;
    // Works on its own copy and fills with blanks on the right, so 5 in three characters becomes
    // "5  ". A text longer than n is cut to n.
    auto padded = [](std::string s, size_t n) {
        s.resize(n, ' ');
        return s;
    };
    // Unused records are written as 15 blanks, so the landscape records start at the same offset,
    // 9 + 20 * 15 = 309, however many figures there are.
    for (int n = 0; n < 20; ++n) bytes += padded(n < int(figs.size()) ? figs[n].name : "", 15);
    for (int n = 0; n < 20; ++n) {
        // An empty landscape record is 45 blanks: 15 for the name and 3 for each of the ten
        // coordinates.
        if (n >= int(lands.size())) {
            bytes += std::string(45, ' ');
            continue;
        }
        bytes += padded(lands[n].name, 15);
        for (const demo::Target& t : lands[n].targets) {
            bytes += padded(std::to_string(t.x), 3);
            bytes += padded(std::to_string(t.y), 3);
        }
    }
    return bytes;
}

// Looks at the directory itself and not below it. The set makes the comparison independent of the
// order in which the system lists the entries.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(DemoInstall, AnEmptyDirectoryGetsTheNumberedPicturesTheLoosePicturesAndTheCatalogue) {
    test::TempDir dir;
    std::string message;
    ASSERT_EQ(demo::installDemo(dir.path(), message), demo::InstallResult::Installed);

    const std::string catalogue = dir.read("brazzel.ini");
    // The header takes 9 bytes, the figures 20 * 15 = 300 and the landscapes 20 * 45 = 900,
    // together 1209. The literal header in the next check pins the number of pictures, which
    // expectedCatalogue merely takes over from the demo.
    ASSERT_EQ(catalogue.size(), 1209u);
    EXPECT_EQ(catalogue.substr(0, 9), "1 6016 3 ");
    EXPECT_EQ(catalogue, expectedCatalogue());

    std::set<std::string> expected = {"brazzel.ini", "pirat.bmp", "wueste.bmp", "wuesteb.bmp"};
    const std::vector<Figure> figs = demo::figures();
    for (size_t i = 0; i < figs.size(); ++i) {
        // File numbers start at 1 and the vectors at 0, so figs[0] belongs to figur1.bmp.
        const std::string name = figureFileName(static_cast<int>(i + 1));
        EXPECT_EQ(dir.read(name), demo::bmpFile(figs[i].picture)) << name;
        expected.insert(name);
    }
    const std::vector<Landscape> lands = demo::landscapes();
    for (size_t i = 0; i < lands.size(); ++i) {
        const std::string before = landscapeFileName(static_cast<int>(i + 1), kBeforePicture);
        const std::string after = landscapeFileName(static_cast<int>(i + 1), kAfterPicture);
        EXPECT_EQ(dir.read(before), demo::bmpFile(lands[i].before));
        EXPECT_EQ(dir.read(after), demo::bmpFile(lands[i].after));
        expected.insert(before);
        expected.insert(after);
    }
    EXPECT_EQ(dir.read("pirat.bmp"), demo::bmpFile(demo::looseFigure().picture));
    EXPECT_EQ(dir.read("wuesteb.bmp"), demo::bmpFile(demo::looseLandscape().after));
    // The sets must be equal, so a temporary file that the installation forgot would fail here as
    // much as a missing picture.
    EXPECT_EQ(filesIn(dir.path()), expected) << "nothing else is left behind";
}

// The demo installed beside the delivered files and the start run on them; false when the
// game directory is not staged and there is nothing to start.
bool startWithTheDemo(test::Harness& h) {
    // The installation comes before the copy because installDemo refuses to work in a directory
    // that already has a catalogue.
    std::string message;
    const demo::InstallResult installed = demo::installDemo(h.dir.path(), message);
    EXPECT_EQ(installed, demo::InstallResult::Installed) << message;
    test::copyGameFiles(h.dir);
    // A failed installation also returns false. The check above has recorded the failure by then,
    // so the skip in the calling test does not hide it.
    if (installed != demo::InstallResult::Installed || !h.dir.exists(kFontSheet.name)) return false;
    systemCheck(h.program());
    return true;
}

TEST(DemoInstall, TheGameReadsTheNewCatalogueWithItsDefaultSettingsAndContent) {
    test::Harness h;
    if (!startWithTheDemo(h)) GTEST_SKIP() << "the game directory is not staged";
    Program& p = h.program();
    EXPECT_EQ(p.settings.sound, 1);
    EXPECT_EQ(p.settings.gameTime, 60);
    EXPECT_EQ(p.settings.comments, 1);
    Catalogue c(p);
    c.open();
    const CatalogueHeader header = c.readHeader();
    // The loose pictures are not counted: they lie in the directory but have no record in the
    // catalogue.
    EXPECT_EQ(c.count(header, kFigureCountField), 6);
    EXPECT_EQ(c.count(header, kLandscapeCountField), 3);
    // Records are numbered from 1, and a name comes back with its padding: GESPENST has 8 letters
    // and 7 blanks behind them.
    EXPECT_EQ(c.figureName(3), "GESPENST       ");
    EXPECT_EQ(c.landscapeName(2), "HAFEN          ");
    // The same place counted in two ways: landscape 2 is index 1 of the vector, while the target,
    // the last of five, is index 4 on both sides.
    const demo::Target t = demo::landscapes()[1].targets[4];
    EXPECT_EQ(c.positionX(c.landscapePositions(2), 4), t.x);
    EXPECT_EQ(c.positionY(c.landscapePositions(2), 4), t.y);
    c.close();
}

TEST(DemoInstall, ADirectoryWithACatalogueIsLeftExactlyAsItWas) {
    // Both spellings must be recognised as a catalogue, also on a file system that tells capitals
    // from small letters.
    for (const char* name : {"brazzel.ini", "BRAZZEL.INI"}) {
        test::TempDir dir;
        // Nine bytes of header and 1200 blanks make a catalogue of full length with other settings
        // and no content. Having no pictures in it does not make it free to replace.
        const std::string mine = "0 451    " + std::string(1200, ' ');
        dir.write(name, mine);
        dir.write("brazzel.dat", "scores");
        std::string message;
        EXPECT_EQ(demo::installDemo(dir.path(), message), demo::InstallResult::CatalogueExists);
        EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{name, "brazzel.dat"}));
        EXPECT_EQ(dir.read(name), mine);
        EXPECT_EQ(dir.read("brazzel.dat"), "scores");
    }
}

TEST(DemoInstall, AnEmptyCatalogueCountsAsNone) {
    test::TempDir dir;
    dir.write("Brazzel.ini", "");
    std::string message;
    EXPECT_EQ(demo::installDemo(dir.path(), message), demo::InstallResult::Installed);
    // The empty file has to go under its old spelling. Otherwise two catalogues could lie side by
    // side where capitals matter.
    EXPECT_FALSE(dir.exists("Brazzel.ini"));
    EXPECT_EQ(dir.read("brazzel.ini"), expectedCatalogue());
}

TEST(DemoInstall, NumberedPicturesOfOtherContentStopTheInstallationUntouched) {
    test::TempDir dir;
    // This is the name of the second landscape's picture after the destruction, so the clash is
    // neither at the first nor at the last numbered file.
    dir.write("land2b.bmp", "my own picture");
    std::string message;
    EXPECT_EQ(demo::installDemo(dir.path(), message), demo::InstallResult::PicturesInTheWay);
    EXPECT_NE(message.find("land2b.bmp"), std::string::npos) << message;
    // Not even figur1.bmp is there: the installation may leave nothing behind when it meets a
    // clash further on.
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"land2b.bmp"});
    EXPECT_EQ(dir.read("land2b.bmp"), "my own picture");
}

TEST(DemoInstall, ARunThatStoppedHalfWayIsFinishedWithoutReplacingAFile) {
    // The pictures of an earlier run are there, the catalogue is not; a player's own
    // pirat.bmp lies where the loose figure would go.
    test::TempDir dir;
    // A numbered picture with exactly the demo's bytes is not in the way, unlike the foreign
    // land2b.bmp of the test above. For a loose picture even other content does not stop the
    // installation; the file is just kept.
    dir.write("figur1.bmp", demo::bmpFile(demo::figures()[0].picture));
    dir.write("pirat.bmp", "the player's pirate");
    std::string message;
    EXPECT_EQ(demo::installDemo(dir.path(), message), demo::InstallResult::Installed);
    EXPECT_EQ(dir.read("brazzel.ini"), expectedCatalogue());
    EXPECT_EQ(dir.read("pirat.bmp"), "the player's pirate");
    EXPECT_TRUE(dir.exists("land3b.bmp"));
}

// The program that the build and the installers call.
int runMkdemo(const std::string& args, const fs::path& output) {
    // The shell runs the command and sends both output streams to one file. args goes in without
    // quotes, so an empty string means no argument at all, as the usage case needs.
    const std::string command =
        std::string(BRAZZEL_MKDEMO) + " " + args + " >" + output.string() + " 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked. A
    // program that was ended by a signal gives -1, which matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoInstall, TheProgramInstallsOnceAndIsSilentAfterwards) {
    test::TempDir dir;
    // The captured output goes to a directory of its own, so it never lies among the files being
    // installed. The target below does not exist yet; the program has to create it.
    test::TempDir out;
    const fs::path target = dir.path() / "game";
    ASSERT_EQ(runMkdemo(target.string(), out.path() / "first"), 0);
    EXPECT_EQ(dir.read("game/brazzel.ini"), expectedCatalogue());
    EXPECT_NE(out.read("first").find("installed"), std::string::npos);
    // A catalogue that is already there counts as success for the program, although installDemo
    // reports CatalogueExists. A build can thus call it again and again.
    ASSERT_EQ(runMkdemo(target.string(), out.path() / "second"), 0);
    EXPECT_EQ(out.read("second"), "");
    EXPECT_EQ(runMkdemo("", out.path() / "usage"), 2);
    EXPECT_NE(out.read("usage").find("usage"), std::string::npos);
}

TEST(DemoInstall, TheStagedGameDirectoryHoldsTheDemoContent) {
    const fs::path game = BRAZZEL_GAME_DIR;
    if (!fs::exists(game / kFontSheet.name)) GTEST_SKIP() << "the game directory is not staged";
    // Only the presence of these files is checked, not what they contain.
    for (const char* name : {"brazzel.ini", "figur1.bmp", "land1a.bmp", "land1b.bmp", "pirat.bmp",
                             "wueste.bmp", "wuesteb.bmp"})
        EXPECT_TRUE(fs::exists(game / name)) << name;
}

// The help text and the README tell a player which loose pictures to type, and the README
// (and its preview picture) where to put the loose landscape's figures.
TEST(DemoInstall, TheHelpTextTheReadmeAndItsPreviewNameTheLoosePictures) {
    // Reads the whole file as bytes. A file that cannot be opened gives an empty string, so the
    // searches below fail with their own message.
    auto source = [](const char* name) {
        std::ifstream in(fs::path(BRAZZEL_SOURCE_DIR) / name, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    const std::string help = source("assets/brazzel_hlp.txt");
    EXPECT_NE(help.find("PIRAT, WUESTE UND WUESTEB"), std::string::npos);
    const std::string readme = source("README.md");
    for (const char* file : {demo::kLooseFigureFile, demo::kLooseBeforeFile, demo::kLooseAfterFile})
        EXPECT_NE(readme.find(std::string("`") + file + "`"), std::string::npos) << file;
    // Builds the places as a player types them, x and y with a blank between and a comma after
    // each pair. Targets at (5, 126) and (585, 346) would give "0 69, 580 289".
    std::string typed;
    for (const demo::Target& t : demo::looseLandscape().targets)
        typed +=
            (typed.empty() ? "" : ", ") + std::to_string(t.x - 5) + " " + std::to_string(t.y - 57);
    EXPECT_NE(readme.find(typed), std::string::npos) << "the README should give " << typed;
    // The preview of the README shows them too.
    positions::Positions at{};
    // Here the offsets come from the game's own constants and the text from positionsText, so the
    // preview is compared in the form which that function writes.
    for (size_t j = 0; j < at.size(); ++j) {
        const demo::Target t = demo::looseLandscape().targets[j];
        at[j] = {t.x - kTargetX.offset, t.y - kTargetY.offset};
    }
    const std::string given = positions::positionsText(at);
    EXPECT_NE(source("tools/positions/CMakeLists.txt").find(given), std::string::npos)
        << "the preview should show " << given;
}

// --- how they look: the pages a player sees, under test-output/demo ---

// The playfield as the round builds it: the status panel and the landscape, then each
// figure captured from its picture as image and mask and drawn at a target position.
TEST(DemoShowcase, LandscapesWithFiguresAtTheirTargetsAndASheetOfFigures) {
    test::Harness h;
    if (!startWithTheDemo(h)) GTEST_SKIP() << "the game directory is not staged";
    Program& p = h.program();
    Raster& s = p.screen;
    const fs::path out = fs::path(BRAZZEL_TEST_OUTPUT) / "demo";
    fs::create_directories(out);

    std::vector<std::string> figureFiles;
    for (size_t i = 1; i <= demo::figures().size(); ++i)
        figureFiles.push_back(figureFileName(static_cast<int>(i)));
    // The loose figure becomes the last sprite, behind the numbered ones. The sheet at the end
    // relies on this when it picks the names.
    figureFiles.push_back(demo::kLooseFigureFile);
    std::vector<SpriteStore<999>> sprites(figureFiles.size());
    for (size_t i = 0; i < figureFiles.size(); ++i) {
        loadBitmap(p, figureFiles[i]);
        // The box is the 50 by 70 figure at the loader's place: 5 + 49 = 54 and 56 + 69 = 125. The
        // capture must come before the next load, which draws over the same spot.
        captureSprite(p, {5, 56, 54, 125}, sprites[i]);
    }

    struct Shown {
        std::string name, before, after;
        std::array<demo::Target, 5> targets;
    };
    // Numbered and loose landscapes are brought into one form with their file names, so the loop
    // below treats them alike.
    std::vector<Shown> shown;
    const std::vector<Landscape> lands = demo::landscapes();
    for (size_t i = 0; i < lands.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        shown.push_back({lands[i].name, landscapeFileName(n, kBeforePicture),
                         landscapeFileName(n, kAfterPicture), lands[i].targets});
    }
    const Landscape loose = demo::looseLandscape();
    shown.push_back({loose.name, demo::kLooseBeforeFile, demo::kLooseAfterFile, loose.targets});

    for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& l = shown[i];
        for (const auto& [file, suffix] : {std::pair{l.before, "a"}, std::pair{l.after, "b"}}) {
            // Panel and landscape are put together on page 1 and copied to page 0, where the
            // figures are then added. The full fill clears what the previous picture left.
            s.setPages(1, 0);
            s.fillBox(0, 0, 639, 349, 8);
            // The frame starts at (3, 52) without drawing, goes up 49 to row 3 and right 633 to
            // column 636 in colour 7, then down and back left to its start in colour 15. It ends
            // above row 56, where the landscape begins.
            s.draw("BM3,52 C7 U49 R633 C15 D49 L633 ");
            draw(p, l.name, 229, 5, {12, 4});
            draw(p, "MASCHINENGEWEHR", 200, 21, {12, 4});
            draw(p, "ZEIT 060", 539, 5, {12, 4});
            draw(p, "TREFFER 000000", 466, 21, {12, 4});
            loadBitmap(p, file);
            s.copyPage(1, 0);
            s.setPages(0, 0);
            for (size_t j = 0; j < 5; ++j) {
                const demo::Target t = l.targets[j];
                // The sprite is placed by its top row, 70 above the target. The sum i + j shifts
                // the cast by one per landscape: with six figures the third shows numbers 2, 3, 4,
                // 5 and 0. The loose figure is not among them and appears on the sheet only.
                drawSprite(p, t.x, t.y - 70, sprites[(i + j) % demo::figures().size()]);
            }
            writePagePng(s, out / (l.name + "-" + suffix + ".png"));
        }
    }

    // The sheet: every figure on the grey of the screens and on a landscape, named.
    s.setPages(1, 0);
    loadBitmap(p, "land1a.bmp");
    s.copyPage(1, 0);
    s.setPages(0, 0);
    // Only the upper part turns grey. The first row of figures covers rows 20 to 89 on it, and the
    // second, rows 250 to 319, stays on the landscape.
    s.fillBox(0, 0, 639, 175, 8);
    for (size_t i = 0; i < sprites.size(); ++i) {
        // Seven figures fit across the page: the last has x = 12 + 89 * 6 = 546 and covers columns
        // 556 to 605.
        const int x = 12 + 89 * static_cast<int>(i);
        drawSprite(p, x + 10, 20, sprites[i]);
        drawSprite(p, x + 10, 250, sprites[i]);
        const std::string name =
            i < demo::figures().size() ? demo::figures()[i].name : demo::looseFigure().name;
        // x + 35 is the middle of the figure, and 3 per letter is half a name of six pixels a
        // letter. PIRAT starts at x + 20. The leading # is not counted.
        draw(p, "#" + name, x + 35 - 3 * static_cast<int>(name.size()), 100, {4, 12});
    }
    writePagePng(s, out / "figures.png");
    // The black around a figure let the landscape through: the sheet's lower row still
    // shows the landscape at a figure's corner.
    Picture land = demo::landscapes()[0].before;
    // (22, 250) is the top left corner of the first figure in the lower row, as 12 + 10 = 22. In
    // the landscape's own coordinates that is (17, 194). The check holds only if the figure left
    // this pixel alone.
    EXPECT_EQ(s.pixel(0, 22, 250), land.at(22 - 5, 250 - 56));
}

}  // namespace
}  // namespace brazzel
