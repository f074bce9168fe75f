#pragma once
// What the scenario tests of the game's screens share: a program after a clean start with
// installed figures and landscapes made by code, the moments of a round counted from its
// start, and a way to ask whether a page shows a text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/catalogue.h"
#include "files/pictures.h"
#include "harness.h"
#include "program/bitmapfile.h"
#include "ui/text.h"

namespace brazzel::test {

// True when `page` shows `text` at (x, y) in the colours given: drawing it there once more
// changes no pixel. The page and the drawing page are left as they were.
inline bool pageShows(Program& p, int page, std::string_view text, int x, int y, int main,
                      int shade) {
    Raster& s = p.screen;
    const bool small = !text.empty() && text[0] == '#';
    const int n = static_cast<int>(text.size()) - (small ? 1 : 0);
    const int w = (small ? 6 : 12) * n, hgt = small ? 6 : 12;
    std::vector<uint8_t> before;
    for (int r = 0; r < hgt; ++r)
        for (int c = 0; c < w; ++c) before.push_back(s.pixel(page, x + c, y + r));
    const int drawing = s.drawingPage(), visible = s.visiblePage();
    s.setPages(page, visible);
    draw(p, text, x, y, {main, shade});
    s.setPages(drawing, visible);
    bool same = true;
    for (int r = 0; r < hgt; ++r)
        for (int c = 0; c < w; ++c) {
            uint8_t& px = s.pixelRef(page, x + c, y + r);
            if (px != before[static_cast<size_t>(r * w + c)]) same = false;
            px = before[static_cast<size_t>(r * w + c)];
        }
    return same;
}

// A 50 x 70 figure: a body of `colour` on black, so that the black around it lets the
// landscape through.
inline std::string figureBmp(uint8_t colour) {
    std::vector<uint8_t> px(50 * 70, 0);
    for (int y = 5; y < 65; ++y)
        for (int x = 10; x < 40; ++x) px[static_cast<size_t>(y * 50 + x)] = colour;
    return bmp16(50, 70, px);
}

// A 630 x 290 landscape of one colour with a darker band at the bottom.
inline std::string landscapeBmp(uint8_t colour) {
    std::vector<uint8_t> px(630 * 290, colour);
    for (size_t i = 630 * 250; i < px.size(); ++i) px[i] = 2;
    return bmp16(630, 290, px);
}

struct Landscape {
    std::string name;
    std::vector<std::pair<int, int>> positions;  // five (X, Y)
    uint8_t before = 14, after = 1;
};

// Five positions that keep a figure well inside the playfield.
inline std::vector<std::pair<int, int>> standardPositions() {
    return {{100, 200}, {200, 250}, {300, 300}, {400, 200}, {500, 250}};
}

// The position part of a landscape record: X and Y of each position in three characters.
inline std::string positionPart(const std::vector<std::pair<int, int>>& positions) {
    std::string part;
    for (const auto& [x, y] : positions) part += positionField(x) + positionField(y);
    return part;
}

// Writes figur1.bmp .. and land1a.bmp, land1b.bmp .. into the directory and a catalogue that
// lists them, with the settings given. Figure n has colour 8 + n (cycling through 9..15).
inline void installContent(Harness& h, const std::vector<std::string>& figures,
                           const std::vector<Landscape>& landscapes, int sound = 1,
                           int gameTime = 60, int comments = 1) {
    for (size_t i = 0; i < figures.size(); ++i)
        h.dir.write(figureFileName(static_cast<int>(i + 1)),
                    figureBmp(static_cast<uint8_t>(9 + i % 7)));
    for (size_t i = 0; i < landscapes.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        h.dir.write(landscapeFileName(n, kBeforePicture), landscapeBmp(landscapes[i].before));
        h.dir.write(landscapeFileName(n, kAfterPicture), landscapeBmp(landscapes[i].after));
    }
    CatalogueImage c;
    CatalogueHeader header = c.header();
    header.text[0] = static_cast<char>('0' + sound);
    header.text.replace(1, 3, positionField(gameTime));
    header.text[4] = static_cast<char>('0' + comments);
    header.putCount(kFigureCountField, static_cast<int>(figures.size()));
    header.putCount(kLandscapeCountField, static_cast<int>(landscapes.size()));
    c.setHeader(header);
    for (size_t i = 0; i < figures.size(); ++i) c.setFigure(static_cast<int>(i + 1), figures[i]);
    for (size_t i = 0; i < landscapes.size(); ++i)
        c.setLandscape(static_cast<int>(i + 1), landscapes[i].name,
                       positionPart(landscapes[i].positions));
    Catalogue(h.program()).store(c);
}

// A text as a screen shows it: where, and in which colours.
struct ScreenText {
    std::string_view text;
    int x, y, main, shade;
};

// A headless program in a directory of its own, with the player's input in a script. The
// tests of one screen build on it: `start` brings the program to where the main menu would
// begin, and `inRound` finds the moments of a round however long its start took.
class Scenario {
   public:
    // `pictures` names the folder of the test output that `picture` writes into.
    explicit Scenario(std::string_view script, std::string pictures, HeadlessOptions options = {})
        : h(script, options), pictures_(std::move(pictures)) {}
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    Program& p() { return h.program(); }
    GameState& g() { return p().game; }
    // Seconds of the run so far, as the script counts them.
    double now() const { return h.machine->elapsed(); }
    // Runs `action` when the run reaches `time`, in seconds as the script counts them.
    void at(double time, std::function<void()> action) { h.machine->at(time, std::move(action)); }

    // The delivered files, the content given and the system check. Without figures or
    // landscapes the start warns of it, and ENTER answers.
    void start(const std::vector<std::string>& figures, const std::vector<Landscape>& landscapes,
               int sound = 1, int gameTime = 60, int comments = 1) {
        copyGameFiles(h.dir);
        installContent(h, figures, landscapes, sound, gameTime, comments);
        if (figures.empty() || landscapes.empty())
            at(2.5, [this] { p().machine.keys().push(keys::character('\r')); });
        systemCheck(p());
    }

    // Whether `page` shows `text` at (x, y) in the colours given.
    bool shows(std::string_view text, int x, int y, int main, int shade, int page = 0) {
        return pageShows(p(), page, text, x, y, main, shade);
    }
    bool shows(const ScreenText& t) { return shows(t.text, t.x, t.y, t.main, t.shade); }
    int pixel(int x, int y) { return h.screen().pixel(0, x, y); }
    // The visible page as a PNG file in the test output, for a person to look at.
    void picture(const std::string& name) { writePicture(h.screen(), pictures_, name); }

    // Runs `action` `time` seconds after the round's loop has begun its first pass, the
    // countdown over: the first round that starts after the first of these calls.
    void inRound(double time, std::function<void()> action) {
        whenTheRoundStarts([this, time, action = std::move(action)](double start) {
            h.machine->at(start + time, action);
        });
    }
    // The script lines of `script` from `time` seconds after the round's start on.
    void inRound(double time, std::string_view script) {
        whenTheRoundStarts([this, time, events = parseScript(script)](double start) {
            for (const ScriptEvent& e : events) h.machine->at(start + time + e.time, e);
        });
    }
    // Runs `action(t)` every `step` seconds of the round from `from` to `to`, one at a time.
    void everyInRound(double from, double to, double step, std::function<void(double)> action) {
        if (from >= to) return;
        inRound(from, [this, from, to, step, action] {
            action(from);
            everyInRound(from + step, to, step, action);
        });
    }
    // When the round's first pass ran, in seconds of the run.
    double roundStart() const {
        EXPECT_TRUE(roundStart_) << "the round has not started";
        return roundStart_.value_or(0);
    }

    Harness h;

   private:
    // How long to look for a round's start before giving up on it.
    static constexpr double kRoundStartWithin = 120;

    void whenTheRoundStarts(std::function<void(double)> schedule) {
        if (roundStart_) {
            schedule(*roundStart_);
            return;
        }
        waiting_.push_back(std::move(schedule));
        if (waiting_.size() > 1) return;
        const float before = g().roundStartTime;
        const double since = now();
        at(since, [this, before, since] { lookForTheRound(before, since); });
    }
    // The round reads the clock into its start time just before its first pass: look at
    // every poll for that time to change.
    void lookForTheRound(float before, double since) {
        if (g().roundStartTime != before) {
            roundStart_ = now();
            for (auto& schedule : waiting_) schedule(*roundStart_);
            waiting_.clear();
        } else if (now() - since > kRoundStartWithin) {
            ADD_FAILURE() << "no round started";
        } else {
            at(now() + kPollSeconds, [this, before, since] { lookForTheRound(before, since); });
        }
    }

    std::string pictures_;
    std::optional<double> roundStart_;
    std::vector<std::function<void(double)>> waiting_;
};

}  // namespace brazzel::test
