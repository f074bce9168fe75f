#include "platform/headless/headless.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/filewrite.h"
#include "platform/pngfile.h"

namespace brazzel {

HeadlessMachine::HeadlessMachine(HeadlessOptions options, std::vector<ScriptEvent> script)
    : Machine(options.directory), options_(std::move(options)), script_(std::move(script)) {
    std::stable_sort(script_.begin(), script_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    if (!script_.empty()) lastEventTime_ = script_.back().time;
}

HeadlessMachine::~HeadlessMachine() = default;

void HeadlessMachine::at(double time, std::function<void()> action) {
    // Moving lastEventTime_ makes the tail count from this action too; int33 calls schedule
    // directly, so its button releases do not prolong the run.
    schedule(time, std::move(action));
    lastEventTime_ = std::max(lastEventTime_, time);
}

void HeadlessMachine::at(double time, ScriptEvent event) {
    at(time, [this, event = std::move(event)] { deliver(event); });
}

void HeadlessMachine::schedule(double time, std::function<void()> action) {
    actions_.push_back({time, std::move(action)});
    // Keeps the earliest action at the front, where advance looks for it; actions of equal time
    // run in the order they were added.
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const Action& a, const Action& b) { return a.time < b.time; });
}

double HeadlessMachine::timeOfDay() {
    return std::fmod(options_.startTime + elapsed_, kSecondsPerDay);
}

int64_t HeadlessMachine::sampleNow() const {
    return static_cast<int64_t>(std::llround(elapsed_ * kSampleRate));
}

void HeadlessMachine::deliver(const ScriptEvent& e) {
    using K = ScriptEvent::Kind;
    switch (e.kind) {
        case K::Key:
            postKey(e.key);
            break;
        case K::Move:
            mouseX_ = e.x;
            mouseY_ = e.y;
            break;
        case K::Press:
            press(kLeft);
            break;
        case K::Release:
            release(kLeft);
            break;
        case K::RightPress:
            press(kRight);
            break;
        case K::RightRelease:
            release(kRight);
            break;
        case K::Shot: {
            std::filesystem::path dir = options_.shots.empty() ? "." : options_.shots;
            writePagePng(screen(), dir / (e.name + ".png"));
            break;
        }
        case K::Close:
            // As the window's closing does in the SDL backend: the run ends where the
            // program is waiting, with the status of a program that ended by itself.
            throw ProgramEnd{0};
    }
}

// Steps from one due event to the next up to `target`. When deliver or an action throws, the clock
// stays at that event's time.
void HeadlessMachine::advance(double seconds) {
    const double target = elapsed_ + seconds;
    for (;;) {
        // An empty queue counts as infinitely late, so with both empty the loop ends at once.
        double scriptTime = next_ < script_.size() ? script_[next_].time : INFINITY;
        double actionTime = actions_.empty() ? INFINITY : actions_.front().time;
        double due = std::min(scriptTime, actionTime);
        if (due > target) break;
        // An action scheduled for a time already past runs now; the clock never goes back.
        elapsed_ = std::max(elapsed_, due);
        if (actionTime <= scriptTime) {
            // Taken out of the queue before it runs, because the action may call schedule, which
            // grows and re-sorts the vector.
            auto action = std::move(actions_.front().run);
            actions_.erase(actions_.begin());
            action();
        } else {
            deliver(script_[next_++]);
        }
    }
    elapsed_ = target;
    // With the default tail of 60 and a last event at 5 s, the run ends at the first step past 65
    // s. A pending action holds this off.
    if (scriptDone() && elapsed_ > lastEventTime_ + options_.tailSeconds) throw ProgramEnd{3};
}

void HeadlessMachine::showFrame() {
    // To the next 1/60-s boundary, as a display would: a pass of the round is one frame
    // however many short pauses it made.
    const double frames = std::floor(elapsed_ / kFrameSeconds + 1e-6) + 1.0;
    advance(frames * kFrameSeconds - elapsed_);
}

void HeadlessMachine::pacedDelay(double seconds) {
    advance(seconds);
}

void HeadlessMachine::shortPause() {
    advance(kPollSeconds);
}

void HeadlessMachine::waitForInput() {
    if (scriptDone()) throw ProgramEnd{3};
    // Nothing can change before the next event: jump the clock there.
    double scriptTime = next_ < script_.size() ? script_[next_].time : INFINITY;
    double actionTime = actions_.empty() ? INFINITY : actions_.front().time;
    advance(std::max(std::min(scriptTime, actionTime) - elapsed_, kPollSeconds));
}

void HeadlessMachine::press(int button) {
    buttons_ |= button;
    // Marks the press as not yet polled; release and int33 decide by this bit when the button may
    // go up.
    unseen_ |= button;
}

void HeadlessMachine::release(int button) {
    // A press stays down until the game has polled the mouse once, so that a click whose
    // press and release both fall between two polls is not lost.
    if (unseen_ & button)
        releaseAfterPoll_ |= button;
    else
        buttons_ &= ~button;
}

void HeadlessMachine::readMouse(MouseRegisters& r) {
    r.bx = static_cast<int16_t>(buttons_);
    unseen_ = 0;
    if (releaseAfterPoll_ != 0) {
        // One frame later; a press that comes before then is left to its own release.
        const int buttons = releaseAfterPoll_;
        releaseAfterPoll_ = 0;
        schedule(elapsed_ + kFrameSeconds - 1e-6, [this, buttons] {
            buttons_ &= ~(buttons & ~unseen_);
            releaseAfterPoll_ |= buttons & unseen_;
        });
    }
    r.cx = static_cast<int16_t>(mouseX_);
    r.dx = static_cast<int16_t>(mouseY_);
}

void HeadlessMachine::waitUntilPlayed(int64_t sample) {
    // A sample already played needs no wait; otherwise the missing samples become seconds, and
    // script events due in that time are delivered.
    if (sample > sampleNow()) advance(static_cast<double>(sample - sampleNow()) / kSampleRate);
}

std::vector<int16_t> HeadlessMachine::audio() const {
    const ToneTimeline& timeline = toneTimeline();
    std::vector<int16_t> samples(static_cast<size_t>(std::max<int64_t>(timeline.end(), 0)));
    // A fresh synthesizer renders from sample 0 on each call, so calling this twice does not carry
    // state over.
    SquareSynth synth;
    synth.render(timeline, 0, samples);
    return samples;
}

void HeadlessMachine::writeWav() const {
    if (options_.wav.empty()) return;
    WriteFailure failure;
    if (!writeFile(options_.wav, wavFile(audio()), failure))
        throw std::runtime_error("cannot write " + options_.wav.string() + ": " +
                                 describe(failure));
}

}  // namespace brazzel
