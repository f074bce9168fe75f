#pragma once
// The real machine: an SDL2 window showing the visible page, the desktop's keyboard and
// mouse, and the speaker as square-wave audio.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/presentation.h"
#include "platform/realtime.h"

namespace brazzel {

// How the page reaches the window: scaled in software into the window's own surface, or
// uploaded into a texture that the renderer scales. Automatic takes the surface where the
// renderer is not accelerated, since there a texture only adds a slower copy.
enum class PresentPath { Automatic, Surface, Texture };

struct SdlOptions {
    std::filesystem::path directory = ".";
    bool fullscreen = false;
    int scale = 0;  // initial window size as a multiple of 640 x 480; 0: fit the desktop
    Aspect aspect = Aspect::Display4x3;
    PresentPath presentPath = PresentPath::Automatic;
    bool verbose = false;  // says on stderr which present path it takes, and why
    std::string title = "brazzel";
};

class SdlMachine : public RealTimeMachine {
   public:
    explicit SdlMachine(SdlOptions options);  // throws PlatformFailure when SDL cannot start
    ~SdlMachine() override;

   protected:
    void showFrame() override;
    void pacedDelay(double seconds) override;
    void readMouse(MouseRegisters& registers) override;
    int64_t toneLead() const override;
    int64_t toneReserve() const override;
    void waitStep() override;
    void freePause() override;

   private:
    struct Impl;
    SdlOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace brazzel
