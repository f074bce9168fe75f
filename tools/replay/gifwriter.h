#pragma once
// The replay as an animated GIF: the page at the 4:3 view of the game's monitors, one frame
// for each change of the picture, each shown as long as the play showed it. A frame holds
// only the rectangle that changed, so a screen at rest costs nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace brazzel {

class Raster;

class GifWriter {
   public:
    // `scale`: the picture is 640 x 480 times it.
    explicit GifWriter(int scale);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // The screen as it is at `seconds` of the play; a picture like the one before is left
    // out. Frames closer together than a GIF can show are joined into the later one.
    void add(const Raster& screen, double seconds);
    // The last frame, shown for a second, and the file's bytes; false with why in `error`.
    bool finish(std::string& bytes, std::string& error);
    int frames() const { return written_; }

   private:
    struct Picture {
        std::vector<uint32_t> rgb;  // 640 x 350
        double seconds = 0;
    };
    void write(const Picture& picture, double until);

    int scale_;
    int written_ = 0;
    bool havePending_ = false;
    Picture pending_, shown_;
    struct State;
    State* state_;
};

}  // namespace brazzel
