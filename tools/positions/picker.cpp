/*
 * Shows a landscape with target positions on it, either for choosing them with mouse and keys or
 * once as a preview. readPictures loads the files through short-lived Program objects and leaves
 * their results in Pictures, which a Picker then draws from. Page 1 holds the finished background
 * and page 0 is what the user sees: each redraw copies the first over the second and adds the
 * boxes, numbers and panel text. preparePage must therefore come before run, and again whenever
 * the background changes.
 */
#include "picker.h"

#include <algorithm>

#include "bitmap/bitmap.h"
#include "bitmap/warning.h"
#include "files/delivered.h"
#include "files/pictures.h"
#include "platform/ascii.h"
#include "platform/keyboard.h"
#include "platform/numbers.h"
#include "platform/offscreen.h"
#include "program/program.h"
#include "program/screen.h"
#include "round/procedures.h"
#include "shell/screens.h"
#include "ui/mouse.h"
#include "ui/sprites.h"
#include "ui/text.h"

namespace brazzel::positions {

namespace fs = std::filesystem;

namespace {

// Both corners belong to the box, hence the - 1 here and the <= in readPlayfield's loops.
constexpr Box kPlayfield{kPictureLeft, kPictureTop, kPictureLeft + kLandscapeWidth - 1,
                         kPictureTop + kLandscapeHeight - 1};
constexpr Box kPanel{4, 4, 635, 51};
constexpr int kPreviewGameTime = 60;

// An outline shows on any landscape: a light edge with a dark one inside it.
constexpr int kOutline = 15, kChosenOutline = 14, kInnerOutline = 0;
constexpr Colours kPanelColours = kStatusColours;
constexpr Colours kNumberColours{15, 0};

constexpr Line kHelpLine{
    "#KLICK SETZT  PFEILE RUECKEN  1-5 WAEHLT  BACKSPACE NIMMT ZURUECK  "
    "ENTER FERTIG  ESC ABBRUCH",
    5, 40, kPanelColours};
constexpr int kCurrentX = 5, kCurrentY = 5;
constexpr int kNameX = 400, kNameY = 5, kLetterWidth = 12;
constexpr std::string_view kAfterMark = "#NACH EXPLOSION";
constexpr int kAfterX = 545;
constexpr int kListX = 5, kListY = 25, kListStep = 90;
constexpr int16_t kNoClamp = -1;

// A program of its own in a picture's directory, on a machine without a display, so that the
// game's loader reads the file there as it reads it in the game directory.
struct Reader {
    explicit Reader(const fs::path& dir) : machine(dir.empty() ? fs::path(".") : dir), p(machine) {
        setGamePalette(p.screen);
    }
    // Declared before p because members are built in this order and p is constructed on the
    // machine.
    OffscreenMachine machine;
    Program p;
};

// The playfield as the round shows the picture: grey where a smaller one leaves room.
bool readPlayfield(const fs::path& file, std::vector<uint8_t>& out, const PictureCheck& check,
                   std::string& error) {
    Reader r(file.parent_path());
    // Nothing is loaded unless the check passes, and out then keeps its old contents.
    if (!check(r.p, file, false, error)) return false;
    r.p.screen.setPages(1, 0);
    // The grey comes first, since the loader covers only the area of the bitmap and a smaller one
    // leaves the rest as it was.
    fillBox(r.p.screen, kWholePage, kBackground);
    loadBitmap(r.p, file.filename().string());
    // The pixels are stored row by row with no padding, always kLandscapeWidth times
    // kLandscapeHeight of them; putPlayfield relies on that layout.
    out.clear();
    for (int y = kPlayfield.y1; y <= kPlayfield.y2; ++y)
        for (int x = kPlayfield.x1; x <= kPlayfield.x2; ++x)
            out.push_back(r.p.screen.pixel(1, x, y));
    return true;
}

// Row r starts at r * kLandscapeWidth, so the picture must be a full one from readPlayfield, not
// an empty one. Page 1 stays the page drawn on, and callers switch back to page 0 themselves.
void putPlayfield(Program& p, const std::vector<uint8_t>& picture) {
    p.screen.setPages(1, 0);
    for (int row = 0; row < kLandscapeHeight; ++row)
        p.screen.plotRow(kPictureLeft, kPictureTop + row,
                         std::span<const uint8_t>(picture).subspan(
                             static_cast<size_t>(row) * kLandscapeWidth, kLandscapeWidth));
}

std::string smallText(const std::string& text) {
    std::string out(1, kSmallFontMark);
    out += text;
    return out;
}

std::string nameOf(const fs::path& file) {
    return upperCase(file.stem().string());
}

// The pointer marks the middle of the figure's feet, while a position holds its left edge. With a
// figure 50 wide, a pointer 100 pixels right of the picture's edge gives X 100 - 25 = 75. Near the
// borders the result is held within the target ranges.
Position atPointer(Point pointer) {
    return {kTargetX.bounded(pointer.x - kPictureLeft - kFigureWidth / 2),
            kTargetY.bounded(pointer.y - kPictureTop)};
}

// Holds the state of the choice. at_ and order_ change together: an index is in order_ exactly
// once when its position is set and not at all otherwise. That is why the result of selected() can
// be used to read at_ without a further test.
class Picker {
   public:
    Picker(Machine& machine, const Pictures& pictures) : p_(machine), pictures_(pictures) {
        p_.screen.setMode();
        setGamePalette(p_.screen);
        if (pictures.glyphs) p_.glyphs = *pictures.glyphs;
    }

    Program& program() { return p_; }

    // The first step of the screen: its picture on page 1, to be copied for every change.
    void preparePage(bool after) {
        Raster& s = p_.screen;
        s.setPages(1, 0);
        fillBox(s, kWholePage, kBackground);
        s.draw(kStatusFrame);
        putPlayfield(p_, after ? pictures_.after : pictures_.before);
        // Back to page 0, as putPlayfield has left page 1 as the one drawn on.
        s.setPages(0, 0);
    }

    void drawAt(Position at, bool chosen) {
        const Box b = figureBox(at);
        // A figure looks the same whether chosen or not; only the outlines show the choice by
        // colour.
        if (pictures_.figure) {
            drawSprite(p_, b.x1, b.y1, *pictures_.figure);
            return;
        }
        p_.screen.outlineBox(b.x1, b.y1, b.x2, b.y2, chosen ? kChosenOutline : kOutline);
        p_.screen.outlineBox(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, kInnerOutline);
    }

    // The number of a position above its box, or below its feet where the panel is too near.
    void drawNumber(Position at, int j) {
        if (!pictures_.glyphs) return;
        const Box b = figureBox(at);
        // The number needs 8 rows above the box. Where these would reach above the picture's top
        // edge it goes 2 rows below the feet.
        const int y = b.y1 - 8 >= kPictureTop ? b.y1 - 8 : b.y2 + 2;
        draw(p_, smallText(decimal(j + 1)), b.x1 + kFigureWidth / 2 - 3, y, kNumberColours);
    }

    void text(const std::string& text, int x, int y) {
        if (pictures_.glyphs) draw(p_, text, x, y, kPanelColours);
    }

    // Returns 0 with all of chosen filled, or 2 on ESC with chosen untouched. Starting positions
    // go through place like clicks, so they are fitted to the ranges and the fifth ends up
    // selected.
    int run(const std::optional<Positions>& start, Positions& chosen) {
        if (start)
            for (int j = 0; j < 5; ++j) place(j, (*start)[static_cast<size_t>(j)]);
        bool wasDown = false, changed = true;
        Point last{-1, -1};
        for (;;) {
            // Draws before it reads input, so a change made in one pass shows at the start of the
            // next. changed begins as true to get the first picture drawn.
            if (changed || p_.pointer.x != last.x || p_.pointer.y != last.y) redraw();
            last = p_.pointer;
            changed = false;
            const bool down = pollMouse(p_, kPositionAndButtons, kNoClamp) != 0;
            // Only the step from up to down counts, so a button held over many passes sets one
            // position. With all five set and no number chosen, placing() is -1 and a click does
            // nothing.
            if (down && !wasDown && placing() >= 0) {
                place(placing(), atPointer(p_.pointer));
                changed = true;
            }
            wasDown = down;
            const std::string key = p_.machine.readKey();
            if (key.empty()) continue;
            changed = true;
            // Keys without a character arrive as a zero byte followed by their scan code.
            if (key.size() == 2 && key[0] == '\0') {
                arrow(static_cast<uint8_t>(key[1]));
            } else if (key[0] == static_cast<char>(keys::kEscape)) {
                return 2;
            } else if (key[0] == static_cast<char>(keys::kEnter)) {
                // ENTER is accepted only with all five set, which also makes the reads of at_
                // below valid; before that it beeps.
                if (placed() == 5) {
                    for (int j = 0; j < 5; ++j) chosen[static_cast<size_t>(j)] = *at_[j];
                    return 0;
                }
                p_.machine.beep();
            } else if (key[0] == static_cast<char>(keys::kBackspace)) {
                takeBack();
            } else if (key[0] >= '1' && key[0] <= '5') {
                // Key 3 gives index 2. A position not yet set is only marked for the next click;
                // one already set is also selected, so that the arrows move it at once.
                chosenForClick_ = key[0] - '1';
                if (at_[chosenForClick_]) select(chosenForClick_);
            } else if (key[0] == ' ' && !pictures_.after.empty()) {
                // Without an AFTER.bmp the key is ignored, which keeps preparePage from reading an
                // empty picture.
                showAfter_ = !showAfter_;
                preparePage(showAfter_);
            }
        }
    }

   private:
    int placed() const {
        return static_cast<int>(
            std::count_if(at_.begin(), at_.end(), [](const auto& a) { return a.has_value(); }));
    }
    // The position that the next click sets: the one chosen by its number, else the first
    // one not set yet.
    int placing() const {
        if (chosenForClick_ >= 0) return chosenForClick_;
        for (int j = 0; j < 5; ++j)
            if (!at_[j]) return j;
        return -1;
    }
    // The last position set or chosen: the arrows move it, BACKSPACE takes it back.
    int selected() const { return order_.empty() ? -1 : order_.back(); }
    void select(int j) {
        // The old entry goes first, so no index occurs twice. With 0, 1, 2 in the order, selecting
        // 0 gives 1, 2, 0; BACKSPACE then takes back 0 and leaves 2 selected.
        order_.erase(std::remove(order_.begin(), order_.end(), j), order_.end());
        order_.push_back(j);
    }
    void place(int j, Position at) {
        at_[j] = Position{kTargetX.bounded(at.x), kTargetY.bounded(at.y)};
        select(j);
        // A number chosen by key holds for one click; after it the first unset position is next
        // again.
        chosenForClick_ = -1;
    }
    void takeBack() {
        const int j = selected();
        if (j < 0) return;
        at_[j].reset();
        order_.pop_back();
        chosenForClick_ = -1;
    }
    void arrow(uint8_t scan) {
        const int j = selected();
        if (j < 0) return;
        Position at = *at_[j];
        if (scan == keys::kScanUp) --at.y;
        if (scan == keys::kScanDown) ++at.y;
        if (scan == keys::kScanLeft) --at.x;
        if (scan == keys::kScanRight) ++at.x;
        // Movement stops at the edge of the range. A number chosen for the next click stays
        // chosen, unlike in place and takeBack.
        at_[j] = Position{kTargetX.bounded(at.x), kTargetY.bounded(at.y)};
    }

    void redraw() {
        Raster& s = p_.screen;
        // Copying the clean background wipes the boxes and text of the last drawing, so nothing
        // has to be erased singly.
        s.copyPage(1, 0);
        s.setPages(0, 0);
        for (int j = 0; j < 5; ++j)
            if (at_[j]) drawAt(*at_[j], j == selected());
        // The next position stands under the mouse; a finger points only when it taps, so on a
        // touch screen there is none to draw before it.
        const int next = p_.machine.pointerHovers() ? placing() : -1;
        const Position pointer = atPointer(p_.pointer);
        if (next >= 0) drawAt(pointer, true);
        // The numbers follow after all the boxes, so that an overlapping figure cannot cover them.
        for (int j = 0; j < 5; ++j)
            if (at_[j]) drawNumber(*at_[j], j);
        if (next >= 0) drawNumber(pointer, next);

        // The panel describes the position under the mouse if there is one to place, else the
        // selected one. With neither, shown is -1 and the line is left out.
        const int shown = next >= 0 ? next : selected();
        const Position current = next >= 0 ? pointer : shown >= 0 ? *at_[shown] : Position{};
        if (shown >= 0)
            text("POSITION " + decimal(shown + 1) + "  X " + decimal(current.x) + "  Y " +
                     decimal(current.y),
                 kCurrentX, kCurrentY);
        // The name at the right end of the panel, as far as it goes.
        const int nameX =
            std::max(kNameX, kPanel.x2 - 1 -
                                 kLetterWidth * static_cast<int>(pictures_.landscapeName.size()));
        // A name of 8 letters starts at 634 - 8 * 12 = 538 and so ends at the right edge. From 20
        // letters on the start would fall below 400 and is held there.
        text(pictures_.landscapeName, nameX, kNameY);
        if (showAfter_) text(std::string(kAfterMark), kAfterX, kListY);
        for (int j = 0; j < 5; ++j) {
            std::string line = smallText(decimal(j + 1));
            line += "  ";
            line += at_[j] ? decimal(at_[j]->x) + " " + decimal(at_[j]->y) : "-";
            text(line, kListX + kListStep * j, kListY);
        }
        if (pictures_.glyphs) draw(p_, kHelpLine);
    }

    Program p_;
    const Pictures& pictures_;
    std::array<std::optional<Position>, 5> at_;
    // Indices of the set positions, the one last set or chosen at the end.
    std::vector<int> order_;
    // The index chosen with the keys 1 to 5, or -1 when the next click takes the first unset
    // position.
    int chosenForClick_ = -1;
    bool showAfter_ = false;
};

}  // namespace

// The stored y is the row just below the feet: for 200 and a height of 70 the box covers rows 130
// to 199. Likewise a stored x of 100 and a width of 50 give columns 100 to 149.
Box figureBox(Position at) {
    const int x = kTargetX.stored(at.x), y = kTargetY.stored(at.y);
    return {x, y - kFigureHeight, x + kFigureWidth - 1, y - 1};
}

// The plain form of a PictureCheck. The unnamed parameter is there only to match that type, and a
// name that is not a DOS name is reported like a missing file.
bool drawable(Program& reader, const fs::path& file, bool, std::string& error) {
    const std::string name = file.filename().string();
    if (!isDosName(name) || reader.files.find(name).empty()) {
        error = file.string() + ": no such file";
        return false;
    }
    if (const auto warning = bitmapProblem(reader, name)) {
        error = file.string() + ": " + std::string(warningMessage(*warning));
        return false;
    }
    return true;
}

bool readPictures(const fs::path& before, const fs::path& after, const fs::path& figure,
                  const std::vector<fs::path>& fontPlaces, Pictures& out, std::string& error,
                  const PictureCheck& check) {
    // Stops at the first picture that fails, and out may by then hold the earlier ones, so it is
    // of use only after true.
    if (!readPlayfield(before, out.before, check, error)) return false;
    if (!after.empty() && !readPlayfield(after, out.after, check, error)) return false;
    out.landscapeName = nameOf(before);
    if (!figure.empty()) {
        Reader r(figure.parent_path());
        if (!check(r.p, figure, true, error)) return false;
        loadBitmap(r.p, figure.filename().string());
        // The sprite must exist before captureSprite can fill it.
        out.figure.emplace();
        captureSprite(r.p, kFigureCapture, *out.figure);
        out.figureName = nameOf(figure);
    }
    for (const fs::path& place : fontPlaces) {
        Reader r(place);
        std::string ignored;
        // Uses drawable, not the caller's check, as the message is thrown away: an unusable sheet
        // only means trying the next place. If none fits, glyphs stays unset and the result is
        // still true.
        if (!drawable(r.p, place / kFontSheet.name, true, ignored)) continue;
        loadBitmap(r.p, kFontSheet.name);
        readGlyphTable(r.p);
        out.glyphs = r.p.glyphs;
        break;
    }
    return true;
}

int pick(Machine& machine, const Pictures& pictures, const std::optional<Positions>& start,
         Positions& chosen) {
    Picker picker(machine, pictures);
    picker.preparePage(false);
    // A finger on the picture points and clicks, as in the main menu.
    AwaitingInput pointing(machine, Awaiting::Pointer);
    try {
        return picker.run(start, chosen);
    } catch (const ProgramEnd& end) {
        // The window's closing ends without positions, as ESC does.
        return end.status == 0 ? 2 : end.status;
    }
}

void drawPreview(Machine& machine, const Pictures& pictures, const Positions& at) {
    Picker picker(machine, pictures);
    Program& p = picker.program();
    // The panel's time, "060", is put in place before drawPlayfield runs.
    p.game.timeText = zeroPadded(kPreviewGameTime, 3);
    drawPlayfield(p, pictures.landscapeName);
    putPlayfield(p, pictures.before);
    // The background is finished on page 1 and copied before the figures are drawn on page 0, the
    // same order as in the window.
    p.screen.copyPage(1, 0);
    p.screen.setPages(0, 0);
    for (const Position& a : at) picker.drawAt(a, false);
    // Numbers go with the outlines only; a real figure is shown without them, and its name is
    // written in the panel instead.
    if (!pictures.figure)
        for (int j = 0; j < 5; ++j) picker.drawNumber(at[static_cast<size_t>(j)], j);
    if (pictures.glyphs && pictures.figure)
        draw(p, pictures.figureName, kCurrentX, kWeaponNameY, kStatusColours);
}

// Gives one line of X and Y in turn, such as "75 200 130 210 ...", the order in which toPositions
// reads them back from LAND.pos. There is no space or newline at the end; writePositions adds the
// newline.
std::string positionsText(const Positions& at) {
    std::string out;
    for (const Position& a : at) {
        if (!out.empty()) out += ' ';
        out += std::to_string(a.x);
        out += ' ';
        out += std::to_string(a.y);
    }
    return out;
}

// Two lines for each position, X before Y, counted from 1, so the ten numbers can be typed in from
// top to bottom.
std::string positionsReport(const Positions& at) {
    std::string out;
    for (size_t j = 0; j < at.size(); ++j) {
        const std::string n = std::to_string(j + 1);
        out += "X WERT DER " + n + ". POSITION  " + std::to_string(at[j].x) + "\n";
        out += "Y WERT DER " + n + ". POSITION  " + std::to_string(at[j].y) + "\n";
    }
    return out;
}

}  // namespace brazzel::positions
