#include "shell/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/delivered.h"
#include "harness.h"

namespace brazzel {
namespace {

namespace fs = std::filesystem;

TEST(Startup, RestartRunsTheWholeStartUpAgainAndRetryCarriesOn) {
    // The font sheet cannot be opened while a directory stands in its place.
    test::Harness h("wait 1\nkey 2\nwait 1\nkey 1\n");
    test::copyGameFiles(h.dir);
    fs::path font = h.dir.path() / kFontSheet.name;
    fs::rename(font, h.dir.path() / "font.keep");
    fs::create_directory(font);

    Raster& s = h.screen();
    bool boxOnHiddenPage = false, markerGone = false;
    auto boxShown = [&] { return s.pixel(1, 112, 126) == 0 && s.pixel(1, 464, 196) == 0; };
    h.machine->at(0.5, [&] {
        boxOnHiddenPage = boxShown() && s.drawingPage() == 1 && s.visiblePage() == 0;
        s.pixelRef(0, 0, 0) = 13;  // a restart redraws the start screen; a retry would not
    });
    h.machine->at(1.5, [&] {
        markerGone = s.pixel(0, 0, 0) != 13 && boxShown();
        fs::remove(font);
        fs::rename(h.dir.path() / "font.keep", font);
    });
    EXPECT_EQ(runGame(*h.machine), 3);  // the check goes on until the script runs out
    EXPECT_TRUE(boxOnHiddenPage);
    EXPECT_TRUE(markerGone);
    EXPECT_FALSE(s.inTextMode());
}

TEST(Startup, EndFromTheTrapEndsTheRunWithStatusZero) {
    test::Harness h("wait 1\nkey 3\n");
    test::copyGameFiles(h.dir);
    fs::remove(h.dir.path() / kFontSheet.name);
    fs::create_directory(h.dir.path() / kFontSheet.name);
    EXPECT_EQ(runGame(*h.machine), 0);
    EXPECT_LT(h.machine->elapsed(), 1.5);
}

}  // namespace
}  // namespace brazzel
