// Long random play: a monkey with a fixed seed plays every screen of the game on a copy of
// the demo game directory, run after run, and after each run the game directory must still
// be one that the game can play: the catalogue whole and consistent with its pictures, the
// hiscore table whole and sorted, and no file made or lost but those the screens name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "demo.h"
#include "digest.h"
#include "files/catalogue.h"
#include "files/hiscore.h"
#include "files/pictures.h"
#include "platform/ascii.h"
#include "platform/numbers.h"
#include "scenario.h"
#include "ui/credits.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;

// Pictures that lie in the directory for the installation to find, besides the demo's
// loose ones: a figure, a landscape and a file that is no bitmap at all. Put back before
// every run once an installation has taken them.
const std::vector<std::pair<std::string, std::string>>& loosePictures() {
    static const std::vector<std::pair<std::string, std::string>> pictures = {
        {"kater.bmp", test::figureBmp(13)},
        {"insel.bmp", test::landscapeBmp(6)},
        {"inselb.bmp", test::landscapeBmp(1)},
        {"kaputt.bmp", "BM this is no picture"},
    };
    return pictures;
}

// The names that the monkey types into the installation's file fields: every loose picture,
// and now and then a name that no file has. The damaged picture comes last and seldom: once
// installed, it stops most rounds at their start until a removal takes it out again.
const std::vector<std::string> kLooseNames = {"PIRAT", "WUESTE", "WUESTEB", "KATER",
                                              "INSEL", "INSELB", "KAPUTT"};

// Writes a script of random play. Its moves are those of a player who knows where the
// buttons are but not what the screen shows at the moment: most episodes aim at one screen,
// with noise between, and a close may come at any line.
class MonkeyScript {
   public:
    explicit MonkeyScript(uint32_t seed) : random_(seed) {}

    // About `seconds` of script, starting at a fresh start of the program.
    std::string script(double seconds) {
        text_.clear();
        time_ = 0;
        closed_ = false;
        wait(3);  // the system check
        while (time_ < seconds && !closed_) episode();
        return text_;
    }
    double seconds() const { return time_; }

   private:
    int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(below(static_cast<int>(v.size())))];
    }

    void line(const std::string& s) {
        if (closed_) return;
        text_ += s + "\n";
        // Closing the window may come at any moment, also in the middle of an entry.
        if (below(1000) < 2) {
            text_ += "close\n";
            closed_ = true;
        }
    }
    void wait(double s) {
        line("wait " + std::to_string(s));
        time_ += s;
    }
    void waitBriefly() { wait(between(1, 60) / 100.0); }
    void key(const std::string& k) {
        line("key " + k);
        waitBriefly();
    }
    void type(const std::string& t) {
        if (t.empty()) return;
        line("type " + t);
        time_ += static_cast<double>(t.size()) * kTypeKeySeconds;
    }
    void enter() { key("ENTER"); }
    void click(int x, int y) {
        line("click " + std::to_string(x) + " " + std::to_string(y));
        time_ += kFrameSeconds;
    }
    void clickButton(int k) { click(between(15, 115), 50 * k - 35 + below(35)); }
    void move(int x, int y) { line("move " + std::to_string(x) + " " + std::to_string(y)); }

    std::string anyKey() {
        static const std::vector<std::string> named = {
            "ENTER", "ESC", "BACKSPACE", "SPACE", "UP", "DOWN", "LEFT", "RIGHT", "TAB",
            "F1",    "F2",  "F3",        "F4",    "F5", "F6",   "F10",  "F12",   "HOME"};
        switch (below(4)) {
            case 0:
                return pick(named);
            case 1:
                return std::string(1, static_cast<char>('0' + below(10)));
            case 2:
                return std::string(1, static_cast<char>('A' + below(26)));
            default:
                return std::string(1, ".,!?-#x1"[below(8)]);
        }
    }
    std::string randomName(int longest) {
        std::string name;
        const int n = between(1, longest);
        for (int i = 0; i < n; ++i)
            name += chance(80) ? static_cast<char>('A' + below(26))
                               : static_cast<char>('0' + below(10));
        return name;
    }
    std::string coordinate() {
        return std::to_string(chance(70) ? between(0, 600) : between(0, 999));
    }

    void episode() {
        // Most episodes first make their way back to the main menu, as a player would who
        // does not know where the last one left off.
        if (chance(70))
            for (int i = between(1, 3); i > 0; --i) key("ESC");
        const int roll = below(100);
        if (roll < 25)
            round();
        else if (roll < 35)
            help();
        else if (roll < 65)
            options();
        else if (roll < 73)
            clickButton(4), wait(between(5, 30) / 10.0), key(anyKey());  // INFO
        else if (roll < 81)
            clickButton(5), wait(between(5, 30) / 10.0), key(anyKey());  // HISCORE
        else if (roll < 86)
            clickButton(6), wait(1), key(anyKey());  // ENDE: the program ends
        else
            noise(between(3, 15));
    }

    void noise(int actions) {
        for (int i = 0; i < actions; ++i) {
            switch (below(6)) {
                case 0:
                case 1:
                    key(anyKey());
                    break;
                case 2:
                    click(below(640), below(350));
                    break;
                case 3:
                    move(below(640), below(350));
                    waitBriefly();
                    break;
                case 4:
                    line(pick(std::vector<std::string>{"press", "release", "rpress", "rrelease"}));
                    waitBriefly();
                    break;
                default:
                    wait(between(1, 300) / 100.0);
            }
        }
    }

    void round() {
        clickButton(1);
        wait(between(50, 75) / 10.0);  // the initialisation and the countdown
        for (int i = between(2, 14); i > 0; --i) {
            switch (below(5)) {
                case 0:
                    key(std::vector<std::string>{"F1", "F2", "F3", "F4", "F5"}.at(
                        static_cast<size_t>(chance(85) ? below(4) : 4)));
                    break;
                case 1: {
                    // A sweep with the button held: every pass fires.
                    line("press");
                    for (int m = between(1, 8); m > 0; --m) {
                        move(below(640), between(40, 349));
                        wait(between(2, 40) / 100.0);
                    }
                    line("release");
                    break;
                }
                case 2:
                    click(below(640), between(40, 349));
                    waitBriefly();
                    break;
                case 3:
                    move(below(640), below(350));
                    waitBriefly();
                    break;
                default:
                    wait(between(10, 300) / 100.0);
            }
        }
        const int end = below(10);
        if (end < 4)
            key("ESC");
        else if (end < 6)
            key("F5"), click(below(640), between(56, 349));
        else
            wait(between(30, 70));  // the time runs out, unless it was set longer
        wait(between(100, 350) / 10.0);
        type(randomName(15));  // the name for the hiscore table
        enter();
        wait(1);
        key(anyKey());
        wait(1);
    }

    void help() {
        clickButton(2);
        waitBriefly();
        for (int i = between(1, 6); i > 0; --i) {
            key(chance(70) ? std::string(1, static_cast<char>('1' + below(7))) : anyKey());
            wait(between(20, 200) / 100.0);
            if (chance(60)) key("ESC");
        }
        key("ESC");
    }

    void options() {
        clickButton(3);
        waitBriefly();
        for (int i = between(1, 3); i > 0; --i) {
            switch (below(8)) {
                case 0:
                case 1:
                case 2:  // a setting: more, less, then ENTER or ESC
                    key(std::string(1, static_cast<char>('1' + below(3))));
                    for (int k = below(25); k > 0; --k) key(chance(50) ? "1" : "2");
                    key(chance(80) ? "ENTER" : "ESC");
                    break;
                case 3:
                case 4:
                    installFigure();
                    break;
                case 5:
                    installLandscape();
                    break;
                case 6:
                    removal();
                    break;
                default:
                    noise(between(1, 5));
            }
        }
        key("ESC");
        key("ESC");
    }

    std::string fileName() {
        if (chance(25)) return randomName(8);
        if (chance(5)) return kLooseNames.back();
        return kLooseNames[static_cast<size_t>(below(static_cast<int>(kLooseNames.size()) - 1))];
    }

    void installFigure() {
        key("4");
        key("1");
        type(fileName());
        enter();
        type(chance(90) ? randomName(15) : anyKey());
        enter();
        wait(between(5, 25) / 10.0);
        key(anyKey());
    }

    void installLandscape() {
        key("4");
        key("2");
        const bool demo = chance(50);
        type(demo ? "WUESTE" : fileName());
        enter();
        type(demo ? "WUESTEB" : fileName());
        enter();
        for (int j = 0; j < 2 * kTargetPositions; ++j) {
            if (chance(3)) key("ESC");
            type(coordinate());
            if (chance(90)) enter();
        }
        type(randomName(15));
        enter();
        wait(between(5, 25) / 10.0);
        key(anyKey());
    }

    void removal() {
        key("5");
        key(chance(50) ? "1" : "2");
        for (int k = below(12); k > 0; --k) key(chance(75) ? "DOWN" : "UP");
        key(chance(75) ? "ENTER" : "ESC");
        wait(between(5, 25) / 10.0);
    }

    std::mt19937 random_;
    std::string text_;
    double time_ = 0;
    bool closed_ = false;
};

// A text that marks a screen, as the game draws it over the background: where it stands and
// its pixels, drawn once by the game's own renderer.
struct Mark {
    std::string screen;
    int x, y, width;
    std::vector<uint8_t> pixels;
    bool shownOn(const Raster& s, int page) const {
        size_t i = 0;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < width; ++c)
                if (s.pixel(page, x + c, y + r) != pixels[i++]) return false;
        return true;
    }
};

std::vector<Mark> screenMarks() {
    struct Text {
        const char* screen;
        std::string_view text;
        int x, y;
        Colours colours;
    };
    const Text texts[] = {
        {"main menu", "SPIEL", 45, 34, kTitleColours},
        {"help", "HILFE", 289, 10, kTitleColours},
        {"options", "OPTIONEN", 270, 10, kTitleColours},
        {"setting comments", "KOMMENTAR", 20, 30, kTitleColours},
        {"setting game time", "SPIELZEIT", 20, 30, kTitleColours},
        {"setting sound", "SOUND", 20, 30, kTitleColours},
        {"installing a figure", "DATEINAME", 10, 50, {11, 2}},
        {"installing a landscape", "DATEINAME, VOR EXPLOSION", 10, 50, {11, 3}},
        {"removing a figure", "FIGUR", 30, 30, kTitleColours},
        {"removing a landscape", "LANDSCHAFT", 30, 30, kTitleColours},
        {"info", "INFO", 295, 10, kTitleColours},
        {"hiscore", "HISCORE", 295, 10, kTitleColours},
        {"farewell", kCreditLine, 50, 230, kCreditLineColours},
        {"round", "ZEIT", 539, 5, {12, 4}},
        {"weapon 1", "MASCHINENGEWEHR", 200, 21, {12, 4}},
        {"weapon 2", "SCHROTT-FLINTE", 200, 21, {12, 4}},
        {"weapon 3", "KARABINER", 200, 21, {12, 4}},
        {"weapon 4", "JAGDGEWEHR", 200, 21, {12, 4}},
        {"weapon 5", "ATOMBOMBE", 200, 21, {12, 4}},
    };
    test::Scenario s("", "monkey");
    s.start({"A"}, {{"L", test::standardPositions()}});
    Raster& r = s.p().screen;
    std::vector<Mark> marks;
    for (const Text& t : texts) {
        Mark m{t.screen, t.x, t.y, 12 * static_cast<int>(t.text.size()), {}};
        r.setPages(0, 0);
        r.fillBox(m.x, m.y, m.x + m.width - 1, m.y + 11, kBackground);
        draw(s.p(), t.text, t.x, t.y, t.colours);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < m.width; ++x) m.pixels.push_back(r.pixel(0, m.x + x, m.y + y));
        marks.push_back(std::move(m));
    }
    return marks;
}

// The directory's files by name, each with a digest of its bytes.
using Snapshot = std::map<std::string, uint64_t>;

Snapshot snapshot(const fs::path& dir) {
    Snapshot files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        files[e.path().filename().string()] =
            e.is_regular_file() ? test::fnv1a64(bytes) : 0;  // a directory is never right
    }
    return files;
}

// figur1.bmp .. figur20.bmp, land1a.bmp .. land20b.bmp, in any case.
bool numberedPicture(const std::string& name) {
    for (int n = 1; n <= kMaxInstalled; ++n)
        for (const std::string& picture : {figureFileName(n), landscapeFileName(n, kBeforePicture),
                                           landscapeFileName(n, kAfterPicture)})
            if (upperCase(name) == upperCase(picture)) return true;
    return false;
}

bool loosePicture(const std::string& name) {
    for (const std::string& n : kLooseNames)
        if (name.size() == n.size() + 4 && upperCase(name) == n + ".BMP") return true;
    return false;
}

// What a run may do to the directory: write the catalogue and the hiscore table, make the
// table, rename a loose picture into a numbered one, delete or move numbered pictures.
void expectOnlyNamedFilesChanged(const Snapshot& before, const Snapshot& after) {
    const std::set<std::string> written = {kCatalogueName, kHiscoreName};
    std::set<uint64_t> pictures;
    for (const auto& [name, digest] : before) pictures.insert(digest);
    for (const auto& [name, digest] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            EXPECT_TRUE(numberedPicture(name) || loosePicture(name)) << name << " was removed";
        } else if (now->second != digest) {
            EXPECT_TRUE(written.count(name) || numberedPicture(name)) << name << " was changed";
        }
    }
    for (const auto& [name, digest] : after) {
        if (!before.count(name)) {
            EXPECT_TRUE(written.count(name) || numberedPicture(name)) << name << " was made";
        }
        if (numberedPicture(name)) {
            EXPECT_TRUE(pictures.count(digest)) << name << " holds no picture that was there";
        }
    }
}

// The catalogue as the game keeps it: 1209 bytes, counts 0 to 20, and every entry it lists
// with its pictures.
void expectAPlayableCatalogue(const test::TempDir& dir) {
    const std::string ini = dir.read(kCatalogueName);
    ASSERT_EQ(ini.size(), static_cast<size_t>(kCatalogueLength));
    const CatalogueHeader header{ini.substr(0, kHeaderLength)};
    const auto count = [&](HeaderField f) {
        return static_cast<int>(textToNumber(header.field(f)));
    };
    const int figures = count(kFigureCountField), landscapes = count(kLandscapeCountField);
    EXPECT_TRUE(figures >= 0 && figures <= kMaxInstalled) << header.text;
    EXPECT_TRUE(landscapes >= 0 && landscapes <= kMaxInstalled) << header.text;
    for (int n = 1; n <= std::min(figures, kMaxInstalled); ++n)
        EXPECT_TRUE(dir.exists(figureFileName(n))) << "figure " << n << " of " << figures;
    for (int n = 1; n <= std::min(landscapes, kMaxInstalled); ++n)
        for (char picture : {kBeforePicture, kAfterPicture})
            EXPECT_TRUE(dir.exists(landscapeFileName(n, picture)))
                << "landscape " << n << " of " << landscapes;
}

void expectASortedHiscoreTable(const test::TempDir& dir) {
    if (!dir.exists(kHiscoreName)) return;  // made when it is first shown
    const std::string table = dir.read(kHiscoreName);
    ASSERT_EQ(table.size(), static_cast<size_t>(kHiscoreLength));
    for (int k = 1; k < kHiscoreRows; ++k) {
        const std::string_view row(table.data() + (k - 1) * kHiscoreRecordLength,
                                   kHiscoreRecordLength);
        const std::string_view next(table.data() + k * kHiscoreRecordLength, kHiscoreRecordLength);
        EXPECT_GE(HiscoreTable::scoreOf(row), HiscoreTable::scoreOf(next)) << "row " << k;
    }
}

// Each seed plays runs until this much virtual time has passed: six seeds play three hours,
// in about a second of real time (a few under the sanitizers).
constexpr double kSecondsPerSeed = 30 * 60;
constexpr double kSecondsPerScript = 150;

class Monkey : public testing::TestWithParam<uint32_t> {};

TEST_P(Monkey, PlaysEveryScreenAndLeavesAPlayableDirectory) {
    static const std::vector<Mark> marks = screenMarks();
    const uint32_t seed = GetParam();
    test::TempDir dir;
    std::string message;
    ASSERT_EQ(demo::installDemo(dir.path(), message), demo::InstallResult::Installed) << message;
    test::copyGameFiles(dir);
    std::vector<std::pair<std::string, std::string>> loose = loosePictures();
    for (const char* name : {demo::kLooseFigureFile, demo::kLooseBeforeFile, demo::kLooseAfterFile})
        loose.emplace_back(name, dir.read(name));

    MonkeyScript monkey(seed);
    std::set<std::string> seen;
    double played = 0;
    for (int run = 0; played < kSecondsPerSeed; ++run) {
        ASSERT_LT(run, 100) << "the runs take no time";
        for (const auto& [name, bytes] : loose)
            if (!dir.exists(name)) dir.write(name, bytes);
        const Snapshot before = snapshot(dir.path());
        const std::string script = monkey.script(kSecondsPerScript);
        const double scriptEnd = monkey.seconds();
        // The run's script, for a person to read; the same seed plays the same runs again.
        const fs::path kept = fs::path(BRAZZEL_TEST_OUTPUT) / "monkey";
        fs::create_directories(kept);
        std::ofstream(kept / ("seed" + std::to_string(seed) + ".txt")) << script;
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << ", run " << run << ", script in " << kept.string());

        HeadlessOptions options;
        options.directory = dir.path();
        options.seed = run + 1;
        HeadlessMachine machine(options, parseScript(script));
        // Which screen stands, ten times a second, as long as the script lasts.
        std::function<void()> look = [&] {
            for (const Mark& m : marks)
                if (m.shownOn(machine.screen(), machine.screen().visiblePage()))
                    seen.insert(m.screen);
            if (machine.elapsed() + 0.1 < scriptEnd) machine.at(machine.elapsed() + 0.1, look);
        };
        machine.at(0.1, look);
        const int status = runGame(machine);
        played += machine.elapsed();

        EXPECT_TRUE(status == 0 || status == 3) << status;
        expectAPlayableCatalogue(dir);
        expectASortedHiscoreTable(dir);
        expectOnlyNamedFilesChanged(before, snapshot(dir.path()));
        if (HasFailure()) return;
    }
    for (const Mark& m : marks) EXPECT_TRUE(seen.count(m.screen)) << "never seen: " << m.screen;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace brazzel
