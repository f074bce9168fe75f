#pragma once
// A machine with no display, no input and no sound: for the game's own code to read and write
// the files of a directory (a picture drawn by the loader, an installation) beside a machine
// that plays, or in a program that never opens one. Whatever would wait for the player ends
// the run instead, as nobody could answer it.
#include <filesystem>
#include <utility>

#include "platform/machine.h"
#include "platform/trap.h"

namespace brazzel {

class OffscreenMachine : public Machine {
   public:
    explicit OffscreenMachine(std::filesystem::path directory) : Machine(std::move(directory)) {
        screen().setMode();
    }

   protected:
    void showFrame() override { seconds_ += kFrameSeconds; }
    void shortPause() override { seconds_ += kPollSeconds; }
    void waitForInput() override { throw PlatformFailure("nothing to wait for without a player"); }
    void pacedDelay(double seconds) override { seconds_ += seconds; }
    void readMouse(MouseRegisters& registers) override { registers.bx = 0; }
    double timeOfDay() override { return seconds_; }
    int64_t playPosition() override { return 0; }
    void waitUntilPlayed(int64_t) override {}

   private:
    double seconds_ = kSecondsPerDay / 2;
};

}  // namespace brazzel
