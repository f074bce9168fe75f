#pragma once
// The layouts of the delivered picture sheets: where on each sheet the system check finds the
// pictures it captures, in the sheet's own pixels from its top-left corner.
#include "files/pictures.h"
#include "program/state.h"
#include "program/stores.h"

namespace brazzel {

struct SheetArea {
    int x, y, width, height;
};

// The part of a sheet from its top-left corner to the far corner of `last`: the least that a
// sheet must hold for its last picture to be read from it.
constexpr SheetArea upTo(SheetArea last) {
    return {0, 0, last.x + last.width, last.y + last.height};
}

// Where an area of a sheet lies once the bitmap loader has drawn the sheet on page 1.
constexpr Box onPage(SheetArea a) {
    return {kPictureLeft + a.x, kPictureTop + a.y, kPictureLeft + a.x + a.width - 1,
            kPictureTop + a.y + a.height - 1};
}

// The font sheet: glyph g of the block font in columns 6g to 6g + 4 of rows 0 to 5, in the
// order of kGlyphOrder. Three values mean something, any other leaves a hole in the letter.
inline constexpr int kGlyphBody = 15, kGlyphShade = 7, kGlyphBackground = 0;
inline constexpr int kGlyphs = 41;
inline constexpr int kGlyphWidth = 5, kGlyphHeight = 6, kGlyphPitch = 6;
inline constexpr char kGlyphOrder[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-";
static_assert(sizeof kGlyphOrder - 1 == kGlyphs);
constexpr SheetArea glyphArea(int g) {
    return {kGlyphPitch * g, 0, kGlyphWidth, kGlyphHeight};
}
inline constexpr SheetArea kFontSheetExtent = upTo(glyphArea(kGlyphs - 1));

// The logo sheet: the logo of the main menu.
inline constexpr SheetArea kLogoArea{0, 0, 250, 122};
inline constexpr SheetArea kLogoSheetExtent = upTo(kLogoArea);

// The crosshair sheet: the menu pointer, then the crosshairs of the five weapons side by side.
inline constexpr SheetArea kPointerArea{0, 0, 19, 15};
constexpr SheetArea crosshairArea(int weapon) {
    return {31 * weapon + 20, 0, 30, 25};
}
// The pointer and all five crosshairs, which the system check masks in one pass.
inline constexpr SheetArea kCrosshairSheetExtent = upTo(crosshairArea(kWeapons - 1));

// The alarm sheet: the frames of the alarm light side by side.
inline constexpr int kAlarmFrames = 12;
constexpr SheetArea alarmFrameArea(int frame) {
    return {18 * frame, 0, 16, 21};
}
inline constexpr SheetArea kAlarmSheetExtent = upTo(alarmFrameArea(kAlarmFrames - 1));

}  // namespace brazzel
