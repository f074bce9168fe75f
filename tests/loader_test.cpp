// The bitmap loader: which files it refuses with which code, and how it draws the others.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "glyph_fixture.h"
#include "harness.h"
#include "platform/bytes.h"
#include "program/bitmapfile.h"

namespace brazzel {
namespace {

constexpr int kOld = 13;  // what page 1 holds before the load
constexpr int kLeft = 5, kTop = 56;

// A picture whose pixels differ from their neighbours, attribute 0 included.
std::vector<uint8_t> pattern(int width, int height) {
    std::vector<uint8_t> pixels;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) pixels.push_back(static_cast<uint8_t>((3 * r + c) % 16));
    return pixels;
}

// A Program whose pages hold something that the load must overwrite or leave; the script
// answers a warning's choice with "N", which restarts.
struct Rig {
    Rig() {
        Program& p = h.program();
        test::fillTestGlyphs(p.glyphs);
        p.screen.setPages(1, 1);
        p.screen.fillBox(0, 0, 639, 349, kOld);
        p.screen.setPages(0, 0);
        p.screen.fillBox(0, 0, 639, 349, 8);
    }
    // True when the load ended in the warning screen's choice.
    bool load(const std::string& name) {
        try {
            loadBitmap(*h.p, name);
            return false;
        } catch (const Restart&) {
            return true;
        }
    }
    std::string warning(size_t length) const {
        return test::readLine(h.p->screen, 1, 10, 50, length, test::kBig, 1, 3);
    }
    int pixel(int x, int y) const { return h.p->screen.pixel(1, x, y); }
    bool pictureIs(int width, int height, const std::vector<uint8_t>& pixels) const {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if (pixel(kLeft + c, kTop + r) != pixels[r * width + c]) return false;
        return true;
    }
    bool pageUntouched() const {
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x)
                if (pixel(x, y) != kOld) return false;
        return true;
    }
    test::Harness h{"key n"};
};

struct Loader : ::testing::Test, Rig {};

struct Refused {
    const char* what;
    std::string bytes;
    const char* message;
};

std::vector<Refused> refusedFiles() {
    auto with = [](auto change) {
        BmpFields f;
        f.width = 4;
        f.height = 2;
        change(f);
        return bmp16(f, {});
    };
    auto sized = [](int32_t width, int32_t height) {
        std::string b = bmp16(4, 2, {});
        writeLE(b, 18, width, 4);
        writeLE(b, 22, height, 4);
        return b;
    };
    const char* tooWide = "DIESE GRAFIK IST ZU BREIT !";
    return {
        {"empty", "", "BRAZZEL KANN DIESE DATEI NICHT FINDEN !"},
        {"no BM", with([](BmpFields& f) { f.signature = "MB"; }),
         "DIESE DATEI IST KEINE BITMAP-GRAFIK !"},
        {"core header", with([](BmpFields& f) { f.headerSize = 12; }),
         "DIESE DATEI WURDE NICHT IM WINDOWS-BITMAP GESPEICHERT !"},
        {"short header", std::string("BM\x10\0\0\0\0\0\0\0\x36\0", 12),
         "DIESE DATEI WURDE NICHT IM WINDOWS-BITMAP GESPEICHERT !"},
        {"core header and 8 bits", with([](BmpFields& f) { f.headerSize = 12, f.bpp = 8; }),
         "DIESE DATEI WURDE NICHT IM WINDOWS-BITMAP GESPEICHERT !"},
        {"2 planes", with([](BmpFields& f) { f.planes = 2; }),
         "DIESE DATEI HAT ZU VIELE BILDEBENEN !"},
        {"8 bits", with([](BmpFields& f) { f.bpp = 8; }), "DIESE GRAFIK IST KEINE 4-BIT-GRAFIK !"},
        {"RLE", with([](BmpFields& f) { f.compression = 2; }),
         "BRAZZEL KANN KEINE KOMPRIMIERTEN GRAFIKEN VERARBEITEN !"},
        {"631 x 1", sized(631, 1), tooWide},
        {"1 x 291", sized(1, 291), "DIESE GRAFIK IST ZU HOCH !"},
        {"both too large", sized(631, 291), tooWide},
        {"largest width", sized(std::numeric_limits<int32_t>::max(), 1), tooWide},
    };
}

TEST(LoaderChecks, RefusedFilesShowTheirCodesMessageAndOfferTheChoice) {
    for (const Refused& r : refusedFiles()) {
        SCOPED_TRACE(r.what);
        Rig rig;
        auto& h = rig.h;
        auto load = [&](const std::string& name) { return rig.load(name); };
        auto warning = [&](size_t n) { return rig.warning(n); };
        h.dir.write("bild.bmp", r.bytes);
        EXPECT_TRUE(load("bild.bmp"));
        std::string message(r.message);
        EXPECT_EQ(warning(std::min<size_t>(message.size(), 52)), message.substr(0, 52));
        EXPECT_EQ(test::readLine(h.p->screen, 1, 50, 30, 8, test::kBig, 4, 2), "BILD.BMP");
        // Only the empty file that the open left is removed.
        EXPECT_EQ(h.dir.exists("bild.bmp"), !r.bytes.empty());
        if (!r.bytes.empty()) {
            EXPECT_EQ(h.dir.read("bild.bmp"), r.bytes);
        }
    }
}

TEST_F(Loader, AMissingFileIsReportedAsEmptyAndNotLeftBehind) {
    EXPECT_TRUE(load("figur3.bmp"));
    EXPECT_EQ(warning(39), "BRAZZEL KANN DIESE DATEI NICHT FINDEN !");
    EXPECT_FALSE(h.dir.exists("figur3.bmp"));
}

TEST_F(Loader, DrawsBottomUpRowsAtTheirPlaceOnPage1) {
    const int w = 13, ht = 7;
    h.dir.write("bild.bmp", bmp16(w, ht, pattern(w, ht)));
    EXPECT_FALSE(load("bild.bmp"));
    EXPECT_TRUE(pictureIs(w, ht, pattern(w, ht)));
    // Outside the picture page 1 keeps what it had.
    for (int y = kTop - 1; y <= kTop + ht; ++y) {
        EXPECT_EQ(pixel(kLeft - 1, y), kOld);
        EXPECT_EQ(pixel(kLeft + w, y), kOld);
    }
    for (int x = kLeft; x < kLeft + w; ++x) {
        EXPECT_EQ(pixel(x, kTop - 1), kOld);
        EXPECT_EQ(pixel(x, kTop + ht), kOld);
    }
    EXPECT_EQ(h.p->screen.drawingPage(), 1);
    EXPECT_EQ(h.p->screen.visiblePage(), 0);
    EXPECT_EQ(h.p->screen.pixel(0, kLeft, kTop), 8);
    EXPECT_FALSE(h.p->files.isOpen(7));
}

// Five pixels take four bytes a row; the rest of the third byte and the fourth are padding.
TEST_F(Loader, PaddingIsNeverDrawn) {
    std::string b = bmp16(5, 2, pattern(5, 2));
    for (size_t row : {118u, 122u}) {
        b[row + 2] = static_cast<char>(b[row + 2] | 0x0F);
        b[row + 3] = static_cast<char>(0xFF);
    }
    h.dir.write("fuenf.bmp", b);
    EXPECT_FALSE(load("fuenf.bmp"));
    EXPECT_TRUE(pictureIs(5, 2, pattern(5, 2)));
    for (int x = kLeft + 5; x < kLeft + 8; ++x) {
        EXPECT_EQ(pixel(x, kTop), kOld);
        EXPECT_EQ(pixel(x, kTop + 1), kOld);
    }
}

// The pixel data is read from the offset in the header; the colour table before it is never
// looked at.
TEST_F(Loader, ReadsFromTheOffsetAndIgnoresTheColourTable) {
    BmpFields f;
    f.width = 6;
    f.height = 3;
    f.offset = 150;
    std::string b = bmp16(f, pattern(6, 3));
    for (size_t i = 54; i < 150; ++i) b[i] = static_cast<char>(0x5A);
    h.dir.write("bunt.bmp", b);
    EXPECT_FALSE(load("bunt.bmp"));
    EXPECT_TRUE(pictureIs(6, 3, pattern(6, 3)));
}

TEST_F(Loader, TheLargestPictureFillsThePlayfield) {
    std::vector<uint8_t> pixels = pattern(630, 290);
    h.dir.write("land1a.bmp", bmp16(630, 290, pixels));
    EXPECT_FALSE(load("land1a.bmp"));
    EXPECT_TRUE(pictureIs(630, 290, pixels));
    EXPECT_EQ(pixel(635, 345), kOld);
    EXPECT_EQ(pixel(634, 346), kOld);
}

// Widths and heights of 0 or less pass the checks and draw nothing, however large.
TEST_F(Loader, EmptyOrNegativeSizesDrawNothing) {
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const std::pair<int32_t, int32_t> sizes[] = {{4, 0},    {0, 4},    {4, -3},     {-4, 3},
                                                 {kMin, 5}, {5, kMin}, {kMin, kMin}};
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        std::string b = bmp16(4, 3, pattern(4, 3));
        writeLE(b, 18, width, 4);
        writeLE(b, 22, height, 4);
        h.dir.write("leer.bmp", b);
        EXPECT_FALSE(load("leer.bmp"));
        EXPECT_TRUE(pageUntouched());
        EXPECT_FALSE(h.p->files.isOpen(7));
    }
}

// Bytes that the file does not have read as zero: rows missing at the end of a truncated
// file (the top of the picture) and pixel data beyond the end.
TEST_F(Loader, MissingBytesDrawAsAttribute0) {
    std::vector<uint8_t> pixels(8 * 4, 9);
    std::string full = bmp16(8, 4, pixels);
    h.dir.write("kurz.bmp", full.substr(0, full.size() - 4 - 2));  // top row, half the next
    EXPECT_FALSE(load("kurz.bmp"));
    std::vector<uint8_t> want = pixels;
    for (int i = 0; i < 8; ++i) want[i] = 0;       // the top row
    for (int i = 8 + 4; i < 16; ++i) want[i] = 0;  // the right half of the next
    EXPECT_TRUE(pictureIs(8, 4, want));

    BmpFields far;
    far.width = 3;
    far.height = 2;
    std::string b = bmp16(far, pattern(3, 2));
    writeLE(b, 10, 100000, 4);
    h.dir.write("weit.bmp", b);
    EXPECT_FALSE(load("weit.bmp"));
    EXPECT_TRUE(pictureIs(3, 2, std::vector<uint8_t>(6, 0)));
}

// An offset before the start of the file reads no pixel bytes, like one past its end: the
// picture is drawn in attribute 0 and the game goes on.
TEST_F(Loader, AnOffsetOutsideTheFileDrawsZeros) {
    for (int32_t offset :
         {-1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(offset);
        std::string b = bmp16(3, 2, pattern(3, 2));
        writeLE(b, 10, offset, 4);
        h.dir.write("minus.bmp", b);
        h.p->screen.fillBox(5, 56, 7, 57, 9);
        EXPECT_FALSE(load("minus.bmp"));
        EXPECT_TRUE(pictureIs(3, 2, std::vector<uint8_t>(6, 0)));
    }
}

// The round set-up keeps the catalogue open as file 1 while it loads the figures.
TEST_F(Loader, OtherOpenFilesStayOpen) {
    h.dir.write("brazzel.ini", "1 30");
    h.p->files.open("brazzel.ini", 1, Access::Byte);
    h.dir.write("figur1.bmp", bmp16(2, 2, pattern(2, 2)));
    EXPECT_FALSE(load("figur1.bmp"));
    ASSERT_TRUE(h.p->files.isOpen(1));
    std::string head(4, '\0');
    h.p->files.readAt(1, 1, head);
    EXPECT_EQ(head, "1 30");
}

// A file that the catalogue names in another case is found all the same.
TEST_F(Loader, NamesAreMatchedWithoutRegardToCase) {
    h.dir.write("Tank.BMP", bmp16(2, 1, {4, 11}));
    EXPECT_FALSE(load("tank.bmp"));
    EXPECT_TRUE(pictureIs(2, 1, {4, 11}));
}

}  // namespace
}  // namespace brazzel
