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

#include "files/journal.h"
#include "update_scenario.h"

namespace brazzel::test {
namespace {

enum class Ending { Returned, Ended, Restarted };

struct Outcome {
    Listing before, after;
    int64_t calls = 0, listings = 0;
    std::vector<std::string> trapped;
    Ending ending = Ending::Returned;
};

using Calls = FileService::Calls;

// A start with the update's files, then its update with the `nth` call into the file system
// (or the nth listing of the directory) failing (0: none), every trap answered with `answer`.
Outcome play(const Update& c, int64_t nth, bool lasting, char answer, Calls only = Calls::All) {
    Scenario s(updateScript(c), "filefaults");
    Program& p = s.p();
    writeBefore(s.h, c);
    if (!c.catalogue) s.at(2.5, [&p] { p.machine.keys().push(keys::character('\r')); });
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
        EXPECT_TRUE(playTheUpdate(p, c));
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

// What must hold whenever the program ends, `now` against the start and the end of a run
// without the fault. `strict`, when the program could still finish or undo what it began:
// the whole directory is as at the start or as at the end.
std::string inconsistencies(const Update& c, const Listing& now, const Listing& before,
                            const Listing& after, bool strict) {
    std::string out = neitherBeforeNorAfter(now, before, after);
    if (auto it = now.find(kCatalogueName); it != now.end() && it->second.size() == 1209) {
        for (int n = 1; n <= installedCount(it->second, kFigureCountField); ++n)
            if (!now.count(figureFileName(n))) out += "figure " + decimal(n) + " has no picture; ";
        for (int n = 1; n <= installedCount(it->second, kLandscapeCountField); ++n)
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

const Update kCases[] = {
    {.name = "InstallingAFigure",
     .figures = fiveFigures(),
     .landscapes = numberedLandscapes(1),
     .loose = {{"katze.bmp", figureBmp(3)}},
     .steps = {"4", "1", "type KATZE", "ENTER", "type MIEZE", "ENTER", "ESC"}},
    landscapeInstallation(),
    figureRemovalInTheMiddle(),
    lastFigureRemoval(),
    landscapeRemovalInTheMiddle(),
    {.name = "CommentsOff",
     .figures = fiveFigures(),
     .landscapes = numberedLandscapes(1),
     .steps = {"1", "2", "ENTER", "ESC"}},
    longerGameTime(),
    {.name = "SoundOff",
     .figures = fiveFigures(),
     .landscapes = numberedLandscapes(1),
     .steps = {"3", "2", "ENTER", "ESC"}},
    {.name = "TheFirstOptionsMenuMakesTheCatalogue", .steps = {"ESC"}, .catalogue = false},
    hiscoreEntry(),
    {.name = "TheFirstHiscoreTable", .figures = fiveFigures(), .landscapes = numberedLandscapes(1)},
    {.name = "AHiscoreEntryIntoATableOfTheWrongLength",
     .figures = fiveFigures(),
     .landscapes = numberedLandscapes(1),
     .hiscores = hiscoreTable({"090.00", "080.00"}),
     .hits = 45},
};

class FileFaults : public ::testing::TestWithParam<Update> {};

TEST_P(FileFaults, RetryEndsAsWithoutTheFaultAndAnEndLeavesTheDirectoryConsistent) {
    const Update& c = GetParam();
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
    const Update& c = GetParam();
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
                         [](const testing::TestParamInfo<Update>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brazzel::test
