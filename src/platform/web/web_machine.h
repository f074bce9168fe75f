#pragma once
// The machine in a web page: the visible page in a canvas, the keyboard, mouse and touch
// screen of the browser, and the speaker as square-wave audio through WebAudio. The game's
// blocking loops stay as they are: the waits of frame(), pause() and delay() hand the browser
// its turn (the program is built with Asyncify) and take the events that came meanwhile.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/realtime.h"

namespace brazzel {

// Where the page keeps the game directory, in the browser's storage.
inline constexpr char kWebGameDirectory[] = "/brazzel";

class WebMachine : public RealTimeMachine {
   public:
    // Hands the page the values that both sides use, waits while it mounts the game directory
    // (`directory`, kept in the browser's storage) and fills it on a first visit, then makes
    // the machine on the canvas of that selector. Null when the page cannot start the game;
    // the page has said why.
    static std::unique_ptr<WebMachine> open(std::filesystem::path directory, const char* canvas);

    WebMachine(std::filesystem::path directory, const char* canvas);
    ~WebMachine() override;

    // The page knows first what the player points with (a finger or a mouse).
    void pointWithFinger(bool finger);

    // Work of the page's on this machine while the game runs (a screen of its own): done at the
    // end of the game's next frame wait, the game waiting meanwhile. One at a time: false when
    // one is waiting or running already.
    bool runBetweenFrames(std::function<void()> task);
    // Forgets the keys and mouse buttons taken so far, which were a screen of the page's and
    // not the game's.
    void forgetInput();
    // The machine that the page's calls reach; null before it is made.
    static WebMachine* forPage();

    // The audio output asks for the next `count` samples, -1..1; the pointer stays valid until
    // the next call.
    const float* renderAudio(int count);

   protected:
    bool hovering() const override;
    void showFrame() override;
    void pacedDelay(double seconds) override;
    void readMouse(MouseRegisters& registers) override;
    int64_t toneReserve() const override;
    void waitStep() override;
    void awaitedChanged() override;

   private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Tells the page that the game has ended with this status.
void announceGameEnd(int status);
// Calls the page's Module[handler] with the text, if the page has one.
void tellPage(const char* handler, const std::string& text);
// Hands the page a recording of a play, to offer for download.
void offerRecording(const std::string& bytes);

}  // namespace brazzel
