/*
 * Pins the byte layout of the catalogue file and how its fields are read, changed and written
 * back, plus the numbering in picture file names. The fixture keeps a real file in a temporary
 * game directory. Changes go through an image that is stored and then reopened, while awkward
 * headers are written straight to disk. Results are then compared both as raw bytes and through
 * the catalogue's own readers, so a matching error in writer and reader would still show. Most
 * tests call create() first, as the helpers need an existing file.
 */
#include "files/catalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "files/pictures.h"
#include "harness.h"

namespace brazzel {
namespace {

// Thrown out of the trap handler so that an expected overflow abandons the call under test and
// carries its message to the catch block.
struct Overflowed {
    std::string what;
};

class CatalogueTest : public ::testing::Test {
   protected:
    // The initialisers rely on the member order below: the harness must exist before p can refer
    // to its program, and p before the catalogue. FAIL returns from the handler only, so an
    // unexpected trap marks the test failed without unwinding it as the throw does.
    CatalogueTest() : p(h.program()), catalogue(p) {
        p.machine.trap().install([](const std::string& what) {
            if (what.rfind("Overflow", 0) == 0) throw Overflowed{what};
            FAIL() << what;
        });
    }
    // A freshly created catalogue, open as file 1.
    void create() {
        // Storing comes first because open() needs the file that it creates.
        catalogue.store(CatalogueImage{});
        catalogue.open();
    }
    // The file read as an image, changed and stored; then open again, on the new file.
    void change(const std::function<void(CatalogueImage&)>& f) {
        CatalogueImage image = catalogue.image();
        f(image);
        catalogue.store(image);
        catalogue.open();
    }
    // The file's bytes, positions counted from 1.
    std::string file() { return h.dir.read(kCatalogueName); }
    // Both ends are included: bytes(6, 7) becomes substr(5, 2), the figure count.
    std::string bytes(int from, int to) { return file().substr(from - 1, to - from + 1); }
    // Goes round the catalogue to plant text it would not write itself. The header must be nine
    // characters or fewer, or it would run into the first figure record.
    void setHeader(std::string_view header) {
        std::string f = file();
        f.replace(0, header.size(), header);
        h.dir.write(kCatalogueName, f);
    }

    test::Harness h;
    Program& p;
    Catalogue catalogue;
};

TEST_F(CatalogueTest, ANewFileIsTheDefaultHeaderAnd1200BlanksAndReadsAsTheDefaults) {
    create();
    // Byte 1 is sound, 2 to 4 the game time " 60", 5 the comments switch, 6 to 7 the figure count
    // and 8 to 9 the landscape count. The 1200 blanks are 20 figures of 15 bytes and 20 landscapes
    // of 45.
    EXPECT_EQ(file(), "1 601    " + std::string(1200, ' '));
    EXPECT_EQ(catalogue.length(), 1209);
    CatalogueHeader header = catalogue.readHeader();
    EXPECT_EQ(catalogue.number(header, kSoundField), 1);
    EXPECT_EQ(catalogue.number(header, kGameTimeField), 60);
    EXPECT_EQ(catalogue.number(header, kCommentsField), 1);
    EXPECT_EQ(catalogue.count(header, kFigureCountField), 0);
    EXPECT_EQ(catalogue.count(header, kLandscapeCountField), 0);
}

TEST_F(CatalogueTest, IncrementingACountBlanksItsFieldAndLeavesTheRestOfTheHeader) {
    create();
    // The first figure: "1" at position 6, every other header byte as it was.
    CatalogueHeader header = catalogue.readHeader();
    // putCount alters only this copy of the header; the file follows once change() stores it.
    header.putCount(kFigureCountField, catalogue.count(header, kFigureCountField) + 1);
    change([&](CatalogueImage& c) {
        c.setHeader(header);
        c.setFigure(1, "PANZER");
    });
    EXPECT_EQ(bytes(1, 9), "1 6011   ");
    EXPECT_EQ(bytes(10, 24), "PANZER         ");
    EXPECT_EQ(bytes(25, 25), " ");

    // The tenth writes both characters.
    setHeader("1 6019 1 ");
    header = catalogue.readHeader();
    header.putCount(kFigureCountField, catalogue.count(header, kFigureCountField) + 1);
    change([&](CatalogueImage& c) { c.setHeader(header); });
    EXPECT_EQ(bytes(6, 7), "10");

    // A hand-typed " 5" becomes "6 ", not "65"; what stood behind a one-digit count goes.
    const struct {
        const char* before;
        HeaderField field;
        const char* after;
    } cases[] = {
        {"1 601 5  ", kFigureCountField, "1 6016   "},
        {"1 601 5 5", kFigureCountField, "1 6016  5"},
        {"1 6011  5", kLandscapeCountField, "1 6011 6 "},
        {"1 6011 7x", kLandscapeCountField, "1 6011 8 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        setHeader(c.before);
        header = catalogue.readHeader();
        // In the last case "7x" counts as 7, and the 8 written back clears the x as well.
        header.putCount(c.field, catalogue.count(header, c.field) + 1);
        change([&](CatalogueImage& image) { image.setHeader(header); });
        EXPECT_EQ(bytes(1, 9), c.after);
    }
}

TEST_F(CatalogueTest, DecrementingACountBlanksTheFieldFirst) {
    create();
    // The figure count is 10 here. Writing 9 over it without blanking would leave "90"; a count of
    // zero is written as "0 ", not as blanks.
    setHeader("1 601101 ");
    CatalogueHeader header = catalogue.readHeader();
    header.putCount(kFigureCountField, 9);
    header.putCount(kLandscapeCountField, 0);
    change([&](CatalogueImage& c) { c.setHeader(header); });
    EXPECT_EQ(bytes(1, 9), "1 6019 0 ");
    EXPECT_EQ(catalogue.readCount(kFigureCountField), 9);
}

TEST_F(CatalogueTest, SettingsAreWrittenAtTheirPlacesAndNothingElseChanges) {
    create();
    setHeader("1 6017 3 ");
    const std::string before = file();
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*set)(CatalogueImage&);
        const char* header;
    } cases[] = {
        {"sound off", [](CatalogueImage& c) { c.setSound(0); }, "0 6017 3 "},
        {"comments off", [](CatalogueImage& c) { c.setComments(0); }, "1 6007 3 "},
        {"game time 45", [](CatalogueImage& c) { c.setGameTime(45); }, "145 17 3 "},
        {"game time 999", [](CatalogueImage& c) { c.setGameTime(999); }, "199917 3 "},
        {"game time 120", [](CatalogueImage& c) { c.setGameTime(120); }, "112017 3 "},
        // Only a catalogue of other text can bring a four-digit time into memory; written
        // back it stays inside its field, and the comments byte behind it is kept.
        {"game time 1000", [](CatalogueImage& c) { c.setGameTime(1000); }, "199917 3 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again from the same bytes keeps one setting from carrying over into the next
        // case.
        h.dir.write(kCatalogueName, before);
        change(c.set);
        EXPECT_EQ(bytes(1, 9), c.header);
        EXPECT_EQ(file().substr(9), before.substr(9));
    }
}

TEST_F(CatalogueTest, FieldsReadWithBlanksIgnoredWhereverTheyStand) {
    create();
    // In "16 017 20" the time field is "6 0": the blank inside it is skipped and gives 60, not 6.
    const struct {
        const char* header;
        int gameTime, figures, landscapes;
    } cases[] = {
        {"1 601    ", 60, 0, 0},  // the default " 60", blank counts
        {"160 17 20", 60, 7, 20},
        {"16 017 20", 60, 7, 20},
        {"1999112 9", 999, 12, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        setHeader(c.header);
        CatalogueHeader header = catalogue.readHeader();
        EXPECT_EQ(catalogue.number(header, kGameTimeField), c.gameTime);
        EXPECT_EQ(catalogue.count(header, kFigureCountField), c.figures);
        EXPECT_EQ(catalogue.count(header, kLandscapeCountField), c.landscapes);
        // The count read directly must agree with the one taken from a header already read.
        EXPECT_EQ(catalogue.readCount(kFigureCountField), c.figures);
    }
}

TEST_F(CatalogueTest, RecordsLieBackToBackAndTheLastEndsWithTheFile) {
    create();
    // Figure n starts at 10 + 15(n - 1), so figure 20 fills 295 to 309. Landscape n starts at 310
    // + 45(n - 1), so landscape 20 fills 1165 to 1209, the end of the file.
    change([](CatalogueImage& c) {
        c.setFigure(20, std::string(15, 'Z'));
        c.setLandscapeRecord(1, std::string(45, 'A'));
        c.setLandscapeRecord(20, std::string(45, 'L'));
    });
    EXPECT_EQ(bytes(294, 294), " ");
    EXPECT_EQ(bytes(295, 309), std::string(15, 'Z'));
    EXPECT_EQ(bytes(310, 354), std::string(45, 'A'));
    EXPECT_EQ(bytes(355, 355), " ");
    EXPECT_EQ(bytes(1165, 1209), std::string(45, 'L'));
    EXPECT_EQ(catalogue.length(), 1209);
    EXPECT_EQ(catalogue.figureName(20), std::string(15, 'Z'));
    EXPECT_EQ(catalogue.landscapeName(20), std::string(15, 'L'));

    // Longer texts are cut to the record, so a write never reaches the next one; the
    // removal's zero bytes go in as they are.
    change([](CatalogueImage& c) { c.setFigure(2, "A NAME THAT IS FAR TOO LONG"); });
    // The first 15 characters end with the blank after "IS"; the sixteenth byte checked is the
    // start of figure 3, still blank.
    EXPECT_EQ(bytes(25, 40), "A NAME THAT IS  ");
    change([](CatalogueImage& c) { c.setFigure(3, std::string(15, '\0')); });
    EXPECT_EQ(bytes(40, 54), std::string(15, '\0'));
    EXPECT_EQ(catalogue.length(), 1209);
}

TEST_F(CatalogueTest, ALandscapeKeepsItsNameAndFivePositionsInThreeCharactersEach) {
    create();
    // The typed (0, 69), (580, 289), (100, 100), (200, 150), (300, 200), as installed.
    const int16_t x[] = {5, 585, 105, 205, 305};
    // Installed values are the typed x plus 5 and the typed y plus 57: (580, 289) becomes (585,
    // 346).
    const int16_t y[] = {126, 346, 157, 207, 257};
    std::string part;
    // Five pairs of three-character fields make 30 bytes, which with the 15-byte name fill the
    // 45-byte record. Short numbers are padded on the right, as in "5  ".
    for (int j = 0; j < kTargetPositions; ++j) part += positionField(x[j]) + positionField(y[j]);
    EXPECT_EQ(part, "5  126585346105157205207305257");

    change([&](CatalogueImage& c) { c.setLandscape(3, "WALD", part); });
    EXPECT_EQ(bytes(400, 414), "WALD           ");
    EXPECT_EQ(bytes(415, 444), part);
    EXPECT_EQ(catalogue.landscapeRecord(3), "WALD           " + part);
    std::string positions = catalogue.landscapePositions(3);
    // Positions count from 0, while records count from 1.
    for (int j = 0; j < kTargetPositions; ++j) {
        EXPECT_EQ(catalogue.positionX(positions, j), x[j]) << j;
        EXPECT_EQ(catalogue.positionY(positions, j), y[j]) << j;
    }
}

TEST_F(CatalogueTest, ACountThatIsNoCountOfRecordsIsTakenAsNone) {
    create();
    const struct {
        std::string field;
        int usable;
    } cases[] = {
        {"20", 20}, {"7 ", 7}, {" 7", 7},
        {"  ", 0},  {"21", 0}, {"99", 0},
        {"-3", 0},  {"AB", 0}, {std::string(2, '\0'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string f = file();
        // Every field tried is exactly two characters, so nothing behind it shifts. Offsets 5 and
        // 7 are bytes 6 and 8.
        f.replace(5, 2, c.field);
        f.replace(7, 2, c.field);
        h.dir.write(kCatalogueName, f);
        CatalogueHeader header = catalogue.readHeader();
        EXPECT_EQ(catalogue.count(header, kFigureCountField), c.usable);
        EXPECT_EQ(catalogue.count(header, kLandscapeCountField), c.usable);
        EXPECT_EQ(catalogue.readCount(kLandscapeCountField), c.usable);
        // The last record a screen would then reach still lies inside the file.
        int last = std::max<int>(catalogue.count(header, kLandscapeCountField), 1);
        // With no usable count, record 1 is checked and ends at 354; with 20, the last ends
        // exactly at 1209.
        EXPECT_LE(landscapeRecordPosition(last) + kLandscapeRecordLength - 1, kCatalogueLength);
    }
}

TEST_F(CatalogueTest, ANumberNoIntegerHoldsIsAnOverflowForTheTrap) {
    create();
    // The time field holds "9E9", which is read with an exponent as nine thousand million, far
    // above 32767.
    setHeader("19E91    ");
    CatalogueHeader header = catalogue.readHeader();
    try {
        // The handler's throw must leave this call; an ordinary return reaches FAIL.
        catalogue.number(header, kGameTimeField);
        FAIL() << "9E9 must overflow";
    } catch (const Overflowed& o) {
        // The terminal names the file, the field and what stands in it.
        EXPECT_EQ(o.what,
                  "Overflow (brazzel.ini, game time): \"9E9\" is beyond the 16-bit integers");
    }
}

// The names the installation gives a figure's and a landscape's pictures, and a round loads.
TEST(PictureNames, CarryTheNumberInDecimalWithoutLeadingZeros) {
    // Both one-digit and two-digit numbers are tried, since the name grows by a character from 10
    // on.
    const struct {
        int n;
        const char *figure, *before, *after;
    } cases[] = {
        {1, "figur1.bmp", "land1a.bmp", "land1b.bmp"},
        {9, "figur9.bmp", "land9a.bmp", "land9b.bmp"},
        {10, "figur10.bmp", "land10a.bmp", "land10b.bmp"},
        {20, "figur20.bmp", "land20a.bmp", "land20b.bmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(figureFileName(c.n), c.figure);
        EXPECT_EQ(landscapeFileName(c.n, kBeforePicture), c.before);
        EXPECT_EQ(landscapeFileName(c.n, kAfterPicture), c.after);
    }
}

}  // namespace
}  // namespace brazzel
