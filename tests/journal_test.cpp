// brazzel.jnl: what it holds reads back as written, and a journal that is not whole (broken
// off while it was written, or changed since) reads as none, so that the start drops it and
// changes nothing else.
#include "files/journal.h"

#include <gtest/gtest.h>

#include <string>

#include "options_scenario.h"

namespace brazzel::test {
namespace {

Journal aRemoval() {
    Journal j;
    j.steps = {{JournalStep::Kind::Move, "Pirat.BMP", "figur6.bmp"},
               {JournalStep::Kind::MoveOver, "land3a.bmp", "land1a.bmp"},
               {JournalStep::Kind::Delete, "figur5.bmp", {}}};
    // Catalogue bytes of every kind: zero bytes from a removal, line feeds, the whole range.
    for (int i = 0; i < 1209; ++i) j.before += static_cast<char>(i % 256);
    j.after = std::string(1209, '\0');
    j.after[100] = '\n';
    return j;
}

bool same(const Journal& a, const Journal& b) {
    if (a.before != b.before || a.after != b.after || a.steps.size() != b.steps.size())
        return false;
    for (size_t k = 0; k < a.steps.size(); ++k)
        if (a.steps[k].kind != b.steps[k].kind || a.steps[k].from != b.steps[k].from ||
            a.steps[k].to != b.steps[k].to)
            return false;
    return true;
}

TEST(Journal, ReadsBackAsWritten) {
    for (const Journal& j : {aRemoval(), Journal{}}) {
        const auto read = decodeJournal(encodeJournal(j));
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(same(*read, j));
    }
}

TEST(Journal, OneThatIsNotWholeReadsAsNone) {
    const std::string whole = encodeJournal(aRemoval());
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(decodeJournal(whole.substr(0, n))) << "cut after " << n << " bytes";
    for (size_t at = 0; at < whole.size(); ++at) {
        std::string changed = whole;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        EXPECT_FALSE(decodeJournal(changed)) << "byte " << at << " changed";
    }
    EXPECT_FALSE(decodeJournal(whole + "\n"));
}

// A journal whose check is right but whose steps name what is no file of the game directory.
TEST(Journal, OneThatNamesAPathReadsAsNone) {
    for (const char* name : {"../pirat.bmp", "pirat.bmp figur7.bmp", "/etc/passwd", ""}) {
        Journal j = aRemoval();
        j.steps[0].from = name;
        EXPECT_FALSE(decodeJournal(encodeJournal(j))) << name;
    }
}

// At the start: a whole journal of an installation moves its picture back; one cut short, or
// changed, is dropped and leaves every other file as it was.
TEST(Journal, TheStartUndoesAWholeOneAndDropsOneThatIsNot) {
    Journal j;
    j.steps = {{JournalStep::Kind::Move, "pirat.bmp", "figur2.bmp"}};
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "cut short");
        Harness h;
        copyGameFiles(h.dir);
        installContent(h, {"A"}, {{"WIESE", standardPositions()}});
        j.before = h.dir.read(kCatalogueName);
        // The state a kill leaves after the rename, before the catalogue is stored.
        h.dir.write("figur2.bmp", figureBmp(3));
        const std::string encoded = encodeJournal(j);
        h.dir.write(kJournalName, whole ? encoded : encoded.substr(0, encoded.size() - 3));
        const Listing left = listing(h.dir);

        systemCheck(h.program());
        Listing expected = left;
        expected.erase(kJournalName);
        if (whole) expected = renamed(expected, "figur2.bmp", "pirat.bmp");
        EXPECT_EQ(differences(listing(h.dir), expected), "");
    }
}

}  // namespace
}  // namespace brazzel::test
