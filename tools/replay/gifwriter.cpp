/*
 * Turns a run of screen pictures into an animated GIF held in memory. A changed picture waits as
 * pending until a different one arrives, since only then is its duration known; it is then encoded
 * as the rectangle that differs from the last written picture. giflib passes its output to a
 * callback that appends it to a string, and finishing writes the waiting picture, closes the
 * encoder and hands that string over.
 */
#include "gifwriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/raster.h"

namespace brazzel {

namespace {

// A GIF's time runs in hundredths of a second, and players show shorter frames than two of
// them as ten.
constexpr double kShortest = 0.02;
constexpr double kLastFrame = 1.0;
constexpr int kViewHeight = 480;  // the page's 350 rows on a 4:3 monitor 640 wide

// giflib's write callback: UserData is the string given to EGifOpen, and returning the full length
// reports success.
int appendTo(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

}  // namespace

struct GifWriter::State {
    std::string out;
    GifFileType* gif = nullptr;
    int error = 0;
    double shownUntil = 0;  // in hundredths, as written so far
};

GifWriter::GifWriter(int scale) : scale_(scale), state_(new State) {
    state_->gif = EGifOpen(&state_->out, appendTo, &state_->error);
    // A failed open leaves gif null; write then does nothing and finish reports the error.
    if (!state_->gif) return;
    // The version goes into the file's header, so it is set before the screen descriptor; the
    // extensions used here need GIF89a.
    EGifSetGifVersion(state_->gif, true);
    EGifPutScreenDesc(state_->gif, kPageWidth * scale_, kViewHeight * scale_, 4, 0, nullptr);
    // Played over and over, as a picture of a round on a page is.
    const GifByteType loop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block 1 with a loop count of 0, low byte first: repeat without end.
    const GifByteType forever[] = {1, 0, 0};
    EGifPutExtensionLeader(state_->gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(state_->gif, sizeof loop, loop);
    EGifPutExtensionBlock(state_->gif, sizeof forever, forever);
    EGifPutExtensionTrailer(state_->gif);
}

GifWriter::~GifWriter() {
    // finish clears gif, so the encoder is closed here only when finish was not called.
    if (state_->gif) EGifCloseFile(state_->gif, &state_->error);
    delete state_;
}

void GifWriter::add(const Raster& screen, double seconds) {
    Picture picture{screen.render(), seconds};
    const Picture& before = havePending_ ? pending_ : shown_;
    if (picture.rgb == before.rgb) return;
    if (havePending_ && seconds - pending_.seconds >= kShortest) {
        // write compares against shown_, so shown_ may change only after it.
        write(pending_, seconds);
        shown_ = std::move(pending_);
    } else if (havePending_) {
        picture.seconds =
            pending_.seconds;  // too short to be seen: the later picture takes its place
    }
    pending_ = std::move(picture);
    havePending_ = true;
}

void GifWriter::write(const Picture& picture, double until) {
    GifFileType* gif = state_->gif;
    if (!gif) return;
    // The rows and columns that differ from the frame before (all of them at first).
    int top = 0, bottom = kPageHeight - 1, left = 0, right = kPageWidth - 1;
    if (!shown_.rgb.empty()) {
        top = kPageHeight, bottom = -1, left = kPageWidth, right = -1;
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kPageWidth + x;
                if (picture.rgb[i] == shown_.rgb[i]) continue;
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    }
    // The view's rows of those page rows, at the centres of the view's pixels.
    auto pageRow = [this](int viewRow) {
        // At scale 1, view row 2 gives 2.5 * 350 / 480 = 1.8, so page row 1.
        return std::min(kPageHeight - 1,
                        static_cast<int>((viewRow + 0.5) * kPageHeight / (kViewHeight * scale_)));
    };
    // Narrow the view to the rows that show changed page rows: at scale 1, page row 1 alone gives
    // view rows 1 and 2, a height of 2.
    int firstRow = 0, lastRow = kViewHeight * scale_ - 1;
    while (firstRow < lastRow && pageRow(firstRow) < top) ++firstRow;
    while (lastRow > firstRow && pageRow(lastRow) > bottom) --lastRow;
    const int width = (right - left + 1) * scale_, height = lastRow - firstRow + 1;

    // The picture's own colours, sixteen or fewer.
    std::map<uint32_t, int> index;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            index.emplace(picture.rgb[static_cast<size_t>(y) * kPageWidth + x], 0);
    std::vector<GifColorType> colours;
    for (auto& [rgb, i] : index) {
        i = static_cast<int>(colours.size());
        colours.push_back({static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                           static_cast<GifByteType>(rgb)});
    }
    // A GIF colour table holds a power of two entries, at least 2: three colours give 2 bits and
    // one black filler.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(colours.size())) ++bits;
    colours.resize(size_t{1} << bits, GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());

    const double end = std::round(until * 100);
    // A picture from 1.50 to 1.75 gives start 150, end 175 and a delay of 25. Time before the
    // first picture is not counted.
    const double start = std::max(state_->shownUntil, std::round(picture.seconds * 100));
    GraphicsControlBlock control{};
    // Leave each frame in place, since the next one repaints just its own rectangle.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = static_cast<int>(std::max(2.0, end - start));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    state_->shownUntil = start + control.DelayTime;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    EGifPutImageDesc(gif, left * scale_, firstRow, width, height, false, map);
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (int r = firstRow; r <= lastRow; ++r) {
        const uint32_t* page = picture.rgb.data() + static_cast<size_t>(pageRow(r)) * kPageWidth;
        for (int x = 0; x < width; ++x)
            row[static_cast<size_t>(x)] = static_cast<GifPixelType>(index[page[left + x / scale_]]);
        EGifPutLine(gif, row.data(), width);
    }
    GifFreeMapObject(map);
    ++written_;
}

bool GifWriter::finish(std::string& bytes, std::string& error) {
    if (havePending_) {
        write(pending_, pending_.seconds + kLastFrame);
        shown_ = std::move(pending_);
        havePending_ = false;
    }
    // Closing writes the GIF trailer, so the string is complete only afterwards.
    if (!state_->gif || EGifCloseFile(state_->gif, &state_->error) != GIF_OK) {
        state_->gif = nullptr;
        error = std::string("GIF: ") + GifErrorString(state_->error);
        return false;
    }
    state_->gif = nullptr;
    bytes = std::move(state_->out);
    return true;
}

}  // namespace brazzel
