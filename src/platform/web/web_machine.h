#pragma once
// The machine in a web page: the visible page in a canvas, the keyboard, mouse and touch
// screen of the browser, and the speaker as square-wave audio through WebAudio. The game's
// blocking loops stay as they are: the waits of frame(), pause() and delay() hand the browser
// its turn (the program is built with Asyncify) and take the events that came meanwhile.
#include <filesystem>
#include <memory>

#include "platform/machine.h"

namespace brazzel {

class WebMachine : public Machine {
   public:
    // `canvas`: the selector of the page's canvas, 640 x 350 pixels.
    WebMachine(std::filesystem::path directory, const char* canvas);
    ~WebMachine() override;

    // The audio output asks for the next `count` samples, -1..1; the pointer stays valid until
    // the next call.
    const float* renderAudio(int count);

   protected:
    void showFrame() override;
    void shortPause() override;
    void waitForInput() override;
    void pacedDelay(double seconds) override;
    void readMouse(MouseRegisters& registers) override;
    double timeOfDay() override;
    int64_t playPosition() override;
    int64_t toneReserve() const override;
    void waitUntilPlayed(int64_t sample) override;
    void playTone(const Tone& tone) override;
    void stopTones(int64_t sample) override;

   private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Tells the page that the game has ended with this status.
void announceGameEnd(int status);

}  // namespace brazzel
