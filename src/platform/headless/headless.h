#pragma once
// A machine without display or audio device: a virtual clock, input from a script, the
// visible page to PNG files and the speaker to a WAV file on request.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/headless/script.h"
#include "platform/machine.h"

namespace brazzel {

struct HeadlessOptions {
    std::filesystem::path directory = ".";
    std::optional<double> seed;
    double startTime = 12 * 3600.0;  // seconds since midnight at the start of the run
    std::filesystem::path shots;     // where "shot" writes; empty: the current directory
    std::filesystem::path wav;       // empty: no WAV
    // After the script's last event the run goes on at most this long.
    double tailSeconds = 60.0;
};

class HeadlessMachine : public Machine {
   public:
    HeadlessMachine(HeadlessOptions options, std::vector<ScriptEvent> script);
    ~HeadlessMachine() override;

    // Seconds of virtual time since the start of the run.
    double elapsed() const { return elapsed_; }
    // For tests: run `action` when the virtual clock reaches `time` (seconds since the start).
    void at(double time, std::function<void()> action);
    // For tests: deliver `event` when the virtual clock reaches `time`, as a script line would.
    void at(double time, ScriptEvent event);
    // Everything the speaker has played so far, and its tones.
    std::vector<int16_t> audio() const;
    std::vector<Tone> tones() const { return toneTimeline().tones(); }
    int64_t sampleNow() const;
    // Writes the WAV file if one was asked for.
    void writeWav() const;

   protected:
    void showFrame() override;
    void shortPause() override;
    void waitForInput() override;
    void pacedDelay(double seconds) override;
    void readMouse(MouseRegisters& registers) override;
    double timeOfDay() override;
    std::optional<double> seed() const override { return options_.seed; }
    // The speaker plays in virtual time: a tone is heard from the moment it starts.
    int64_t playPosition() override { return sampleNow(); }
    void waitUntilPlayed(int64_t sample) override;

   private:
    void advance(double seconds);  // delivers every event due on the way
    void deliver(const ScriptEvent& event);
    void schedule(double time, std::function<void()> action);
    void press(int button);
    void release(int button);
    static constexpr int kLeft = 1, kRight = 2;
    bool scriptDone() const { return next_ >= script_.size() && actions_.empty(); }

    HeadlessOptions options_;
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    struct Action {
        double time;
        std::function<void()> run;
    };
    std::vector<Action> actions_;
    double elapsed_ = 0;
    double lastEventTime_ = 0;
    int mouseX_ = 0, mouseY_ = 0, buttons_ = 0;
    int unseen_ = 0;            // pressed since the last poll
    int releaseAfterPoll_ = 0;  // released before any poll saw the press
};

}  // namespace brazzel
