#pragma once
// The files that come with the game and lie beside it, in one table: their names, how the
// game reads them and what becomes of it when one of them cannot be used. Every place that
// needs one of these names takes it from here.
#include <array>
#include <cstdint>
#include <string_view>

#include "files/filenumbers.h"
#include "files/helpfile.h"
#include "files/sheets.h"

namespace brazzel {

// What the warning screen does about a delivered file that is missing or unusable.
enum class WhenUnusable {
    // Without the font nothing can be drawn: a message in text mode, and the end.
    EndAtOnce,
    // Boxes stand in for the pointer and the crosshairs, and the game goes on.
    Substitutes,
    // As for any other file, the code decides: a loader reason offers to end or to restart.
    ByCode,
    // The help file: a message, and the game goes on without help.
    GoOn,
};

struct DeliveredFile {
    std::string_view name;  // as the game opens it
    // A picture sheet, which the system check draws with the bitmap loader at every start
    // and the installation refuses to take as a player's picture.
    bool sheet;
    // Of a sheet, the part that the system check reads: the sheet must be at least as large.
    SheetArea extent;
    // The length that the system check requires of it; 0 where it only loads the file.
    int32_t checkedLength;
    int fileNumber;  // under which the game opens it
    WhenUnusable whenUnusable;
};

// Every sheet is read by the bitmap loader, under its file number.
constexpr DeliveredFile pictureSheet(std::string_view name, SheetArea extent, WhenUnusable when) {
    return {name, true, extent, 0, kPictureFile, when};
}

inline constexpr DeliveredFile kFontSheet =
    pictureSheet("schrift1.bmp", kFontSheetExtent, WhenUnusable::EndAtOnce);
inline constexpr DeliveredFile kLogoSheet =
    pictureSheet("schrift2.bmp", kLogoSheetExtent, WhenUnusable::ByCode);
inline constexpr DeliveredFile kCrosshairSheet =
    pictureSheet("visiere.bmp", kCrosshairSheetExtent, WhenUnusable::Substitutes);
inline constexpr DeliveredFile kAlarmSheet =
    pictureSheet("alarm.bmp", kAlarmSheetExtent, WhenUnusable::ByCode);
inline constexpr DeliveredFile kHelpText{.name = "brazzel.hlp",
                                         .sheet = false,
                                         .extent = {},
                                         .checkedLength = HelpFile::kLength,
                                         .fileNumber = kHelpFileNumber,
                                         .whenUnusable = WhenUnusable::GoOn};

inline constexpr std::array<DeliveredFile, 5> kDeliveredFiles{
    {kFontSheet, kLogoSheet, kCrosshairSheet, kAlarmSheet, kHelpText}};

// The entry of the delivered file of that name, spelt exactly as in the table; none for
// any other file.
constexpr const DeliveredFile* deliveredFile(std::string_view name) {
    for (const DeliveredFile& f : kDeliveredFiles)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace brazzel
