// Every call into the file system that an installation, a removal, a hiscore entry or a
// setting makes, failed in turn. Answered with retry in the error trap, the files end byte
// for byte as in a run without the fault. Ended or restarted there, or with every later call
// failing too (as when the program dies at that moment), the directory is consistent: each
// of the game's files is as before or as after, every entry the catalogue lists has its
// pictures, no picture is lost but the one removed, and the hiscore table is whole and sorted.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "files/hiscore.h"
#include "files/journal.h"
#include "options_scenario.h"
#include "platform/numbers.h"
#include "round/hiscore.h"

namespace brazzel::test {
namespace {

struct Case {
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

enum class Ending { Returned, Ended, Restarted };

struct Outcome {
    Listing before, after;
    int64_t calls = 0, listings = 0;
    std::vector<std::string> trapped;
    Ending ending = Ending::Returned;
};

constexpr char kHiscoreScript[] = "wait 3\ntype ANNA\nkey ENTER\nwait 1\nkey x\n";

using Calls = FileService::Calls;

// A start with the case's files, then its update with the `nth` call into the file system
// (or the nth listing of the directory) failing (0: none), every trap answered with `answer`.
Outcome play(const Case& c, int64_t nth, bool lasting, char answer, Calls only = Calls::All) {
    const bool options = !c.steps.empty();
    Scenario s(options ? optionsScript(c.steps).text : kHiscoreScript, "filefaults");
    Program& p = s.p();
    copyGameFiles(s.h.dir);
    installContent(s.h, c.figures, c.landscapes);
    if (!c.catalogue) {
        std::filesystem::remove(s.h.dir.path() / kCatalogueName);
        s.at(2.5, [&p] { p.machine.keys().push(keys::character('\r')); });
    }
    if (!c.hiscores.empty()) s.h.dir.write(kHiscoreName, c.hiscores);
    for (const auto& [name, bytes] : c.loose) s.h.dir.write(name, bytes);
    systemCheck(p);

    Outcome run;
    run.before = listing(s.h.dir);
    p.machine.trap().install([&](const std::string& what) {
        run.trapped.push_back(what);
        // The answer comes before any key the player has typed ahead.
        const KeyBuffer typedAhead = p.machine.keys();
        p.machine.keys().clear();
        p.machine.keys().push(keys::character(answer));
        errorTrap(p, what);
        p.machine.keys() = typedAhead;
    });
    p.files.injectFault(nth, EIO, lasting, only);
    try {
        if (options) {
            EXPECT_EQ(mainMenu(p), 3);
            optionsMenu(p);
        } else {
            p.game.hits = c.hits;
            showHiscore(p);
        }
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0) << "the script ran out";
        run.ending = Ending::Ended;
    } catch (const Restart&) {
        run.ending = Ending::Restarted;
    }
    run.calls = p.files.calls();
    run.listings = p.files.listings();
    // An update broken off where even its journal could not go is put right by the next
    // start, before it reads anything.
    if (run.ending != Ending::Returned) {
        Trap nobody;
        FileService next(s.h.dir.path(), nobody);
        recoverUpdate(next);
    }
    run.after = listing(s.h.dir);
    return run;
}

int16_t count(const std::string& catalogue, HeaderField field) {
    return usableCount(static_cast<int16_t>(
        textToNumber(std::string_view(catalogue).substr(field.position - 1, field.length))));
}

// What must hold whenever the program ends, `now` against the start and the end of a run
// without the fault. `strict`, when the program could still finish or undo what it began:
// the whole directory is as at the start or as at the end.
std::string inconsistencies(const Case& c, const Listing& now, const Listing& before,
                            const Listing& after, bool strict) {
    std::string out;
    for (const char* name : {kCatalogueName, kHiscoreName}) {
        auto it = now.find(name), was = before.find(name), will = after.find(name);
        const bool asBefore = it == now.end() ? was == before.end()
                                              : was != before.end() && was->second == it->second;
        const bool asAfter = it != now.end() && will != after.end() && will->second == it->second;
        if (!asBefore && !asAfter) out += std::string(name) + " is neither as before nor after; ";
    }
    if (auto it = now.find(kCatalogueName); it != now.end() && it->second.size() == 1209) {
        for (int n = 1; n <= count(it->second, kFigureCountField); ++n)
            if (!now.count(figureFileName(n))) out += "figure " + decimal(n) + " has no picture; ";
        for (int n = 1; n <= count(it->second, kLandscapeCountField); ++n)
            for (char picture : {kBeforePicture, kAfterPicture})
                if (!now.count(landscapeFileName(n, picture)))
                    out += "landscape " + decimal(n) + " lacks a picture; ";
    }
    // A table of the wrong length that nothing has touched yet is the player's.
    if (auto it = now.find(kHiscoreName);
        it != now.end() && !(before.count(kHiscoreName) && before.at(kHiscoreName) == it->second)) {
        const std::string& table = it->second;
        if (table.size() != static_cast<size_t>(kHiscoreLength)) out += "brazzel.dat is cut; ";
        for (int k = 1; k + 1 <= kHiscoreRows && table.size() == kHiscoreLength; ++k)
            if (HiscoreTable::scoreOf(table.substr((k - 1) * kHiscoreRecordLength)) <
                HiscoreTable::scoreOf(table.substr(k * kHiscoreRecordLength)))
                out += "brazzel.dat is not sorted at row " + decimal(k) + "; ";
    }
    for (const auto& [name, bytes] : before) {
        if (name == kCatalogueName || name == kHiscoreName) continue;
        if (std::find(c.goes.begin(), c.goes.end(), name) != c.goes.end()) continue;
        bool kept = false;
        for (const auto& entry : now) kept = kept || entry.second == bytes;
        if (!kept) out += "lost " + name + "; ";
    }
    if (strict && now != before && now != after)
        out += "neither as before nor after: " + differences(now, after);
    return out;
}

std::string table(const std::vector<const char*>& scores) {
    std::string t;
    for (size_t k = 0; k < scores.size(); ++k)
        t += padded("SPIELER " + decimal(static_cast<int>(k + 1))) + scores[k];
    return t;
}

std::vector<Landscape> landscapes(int n) {
    std::vector<Landscape> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({"LAND " + decimal(i), standardPositions(), static_cast<uint8_t>(i + 2),
                       static_cast<uint8_t>(i + 7)});
    return out;
}

const std::vector<std::string> kFiveFigures{"A", "B", "C", "D", "E"};
const std::vector<const char*> kTenScores{"090.00", "080.00", "070.00", "060.00", "050.00",
                                          "040.00", "030.00", "020.00", "010.00", "005.00"};

std::vector<std::string> landscapeInstallation() {
    std::vector<std::string> steps{"4", "2", "type WUESTE", "ENTER", "type WUESTEB", "ENTER"};
    for (int i = 0; i < 10; ++i) steps.push_back("type 100");
    return steps + std::vector<std::string>{"type OASE", "ENTER", "ESC"};
}

const Case kCases[] = {
    {.name = "InstallingAFigure",
     .figures = kFiveFigures,
     .landscapes = landscapes(1),
     .loose = {{"katze.bmp", figureBmp(3)}},
     .steps = {"4", "1", "type KATZE", "ENTER", "type MIEZE", "ENTER", "ESC"}},
    {.name = "InstallingALandscape",
     .figures = kFiveFigures,
     .landscapes = landscapes(1),
     .loose = {{"wueste.bmp", landscapeBmp(5)}, {"wuesteb.bmp", landscapeBmp(6)}},
     .steps = landscapeInstallation()},
    {.name = "RemovingAFigureThatTheLastOneReplaces",
     .figures = kFiveFigures,
     .landscapes = landscapes(1),
     .steps = {"5", "1", "DOWN", "ENTER", "ESC"},
     .goes = {"figur2.bmp"}},
    {.name = "RemovingTheLastFigure",
     .figures = kFiveFigures,
     .landscapes = landscapes(1),
     .steps = {"5", "1", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "ESC"},
     .goes = {"figur5.bmp"}},
    {.name = "RemovingALandscapeThatTheLastOneReplaces",
     .figures = kFiveFigures,
     .landscapes = landscapes(3),
     .steps = {"5", "2", "ENTER", "ESC"},
     .goes = {"land1a.bmp", "land1b.bmp"}},
    {.name = "CommentsOff",
     .figures = kFiveFigures,
     .landscapes = landscapes(1),
     .steps = {"1", "2", "ENTER", "ESC"}},
    {.name = "ALongerGameTime",
     .figures = kFiveFigures,
     .landscapes = landscapes(1),
     .steps = {"2", "1", "ENTER", "ESC"}},
    {.name = "SoundOff",
     .figures = kFiveFigures,
     .landscapes = landscapes(1),
     .steps = {"3", "2", "ENTER", "ESC"}},
    {.name = "TheFirstOptionsMenuMakesTheCatalogue", .steps = {"ESC"}, .catalogue = false},
    {.name = "AHiscoreEntry",
     .figures = kFiveFigures,
     .landscapes = landscapes(1),
     .hiscores = table(kTenScores),
     .hits = 45},
    {.name = "TheFirstHiscoreTable", .figures = kFiveFigures, .landscapes = landscapes(1)},
    {.name = "AHiscoreEntryIntoATableOfTheWrongLength",
     .figures = kFiveFigures,
     .landscapes = landscapes(1),
     .hiscores = table({"090.00", "080.00"}),
     .hits = 45},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FileFaults : public ::testing::TestWithParam<Case> {};

TEST_P(FileFaults, RetryEndsAsWithoutTheFaultAndAnEndLeavesTheDirectoryConsistent) {
    const Case& c = GetParam();
    const Outcome clean = play(c, 0, false, '1');
    ASSERT_EQ(clean.ending, Ending::Returned);
    ASSERT_TRUE(clean.trapped.empty()) << clean.trapped.front();
    ASSERT_NE(clean.before, clean.after) << "the update changed nothing";
    ASSERT_EQ(inconsistencies(c, clean.before, clean.before, clean.after, true), "");
    ASSERT_EQ(inconsistencies(c, clean.after, clean.before, clean.after, true), "");

    for (int64_t k = 1; k <= clean.calls; ++k) {
        SCOPED_TRACE(testing::Message() << "call " << k << " of " << clean.calls);
        const Outcome retried = play(c, k, false, '1');
        EXPECT_EQ(retried.trapped.size(), 1u);
        EXPECT_EQ(retried.ending, Ending::Returned);
        EXPECT_EQ(differences(retried.after, clean.after), "");

        const struct {
            bool lasting;
            char answer;
            Ending ending;
        } endings[] = {{false, '3', Ending::Ended},
                       {false, '2', Ending::Restarted},
                       {true, '3', Ending::Ended}};
        for (const auto& e : endings) {
            SCOPED_TRACE(testing::Message()
                         << "answer " << e.answer << (e.lasting ? ", lasting" : ""));
            const Outcome ended = play(c, k, e.lasting, e.answer);
            ASSERT_FALSE(ended.trapped.empty());
            EXPECT_EQ(ended.ending, e.ending) << ended.trapped.front();
            EXPECT_EQ(inconsistencies(c, ended.after, clean.before, clean.after, !e.lasting), "")
                << ended.trapped.front();
        }
    }
}

// A listing of the directory that fails says nothing of whether a file is there: it goes to
// the trap with its cause, wherever the game looks for a file (the catalogue on entering the
// options menu, a picture's new name, the player's picture, the hiscore table, the journal),
// and nothing is taken for missing and made anew.
TEST_P(FileFaults, AListingThatFailsGoesToTheTrapAndNothingIsTakenForMissing) {
    const Case& c = GetParam();
    const Outcome clean = play(c, 0, false, '1');
    ASSERT_GT(clean.listings, 0);
    for (int64_t k = 1; k <= clean.listings; ++k) {
        SCOPED_TRACE(testing::Message() << "listing " << k << " of " << clean.listings);
        const Outcome retried = play(c, k, false, '1', Calls::Listings);
        ASSERT_EQ(retried.trapped.size(), 1u);
        EXPECT_NE(retried.trapped[0].find("the game directory cannot be listed: Input/output"),
                  std::string::npos)
            << retried.trapped[0];
        EXPECT_EQ(differences(retried.after, clean.after), "");
        const Outcome ended = play(c, k, false, '3', Calls::Listings);
        EXPECT_EQ(ended.ending, Ending::Ended);
        EXPECT_EQ(inconsistencies(c, ended.after, clean.before, clean.after, true), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Updates, FileFaults, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brazzel::test
