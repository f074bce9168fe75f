#pragma once
// The real machine: an SDL2 window showing the visible page, the desktop's keyboard and
// mouse, and the speaker as square-wave audio.
#include <filesystem>
#include <memory>

#include "platform/machine.h"
#include "platform/presentation.h"

namespace brazzel {

struct SdlOptions {
    std::filesystem::path directory = ".";
    bool fullscreen = false;
    int scale = 0;  // initial window size as a multiple of 640 x 480; 0: fit the desktop
    Aspect aspect = Aspect::Display4x3;
};

class SdlMachine : public Machine {
   public:
    explicit SdlMachine(SdlOptions options);  // throws PlatformFailure when SDL cannot start
    ~SdlMachine() override;

    void frame() override;
    void pause() override;
    void awaitInput() override;
    void delay(double seconds) override;
    void int33(MouseRegisters& registers) override;
    double now() override;
    const std::filesystem::path& directory() const override { return options_.directory; }

   protected:
    int64_t playPosition() override;
    int64_t toneLead() const override;
    int64_t toneReserve() const override;
    void waitUntilPlayed(int64_t sample) override;
    void playTone(const Tone& tone) override;
    void stopTones(int64_t sample) override;

   private:
    struct Impl;
    SdlOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace brazzel
