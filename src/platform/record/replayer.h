#pragma once
// Plays a recording back: between the game and a machine, it hands the game the recorded
// values in their order and checks that each call the game makes is the one recorded there.
// A call that differs ends the replay with a ReplayMismatch that names it and its place.
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/machine.h"
#include "platform/record/recording.h"

namespace brazzel {

struct ReplayMismatch : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ReplayOptions {
    // At the pace of the play, on a machine that shows it (a window); SPACE pauses and goes
    // on, RIGHT (or '.') shows one more frame and pauses, ESC ends. Otherwise as fast as the
    // machine goes: a machine in virtual time that starts at midnight, whose clock goes on
    // as its frames, pauses and delays move it and is moved on to the recorded one where it
    // falls behind, so that the sound has its tones where the play had them.
    bool paced = false;
    // Where a picture of the page goes at every recorded screen change, as NNNN.png; empty:
    // none.
    std::filesystem::path shots;
    // Told the number of calls replayed after each call, with the machine: for pictures of
    // the replay and for tests.
    std::function<void(Machine&, size_t)> afterCall;
};

class Replayer : public MachineTap {
   public:
    // Puts itself between the game and `machine` until it is destroyed.
    Replayer(Machine& machine, const Recording& recording, ReplayOptions options);
    ~Replayer() override;

    // The game has ended with `status`: a mismatch when the recording ended otherwise or goes
    // on.
    void finish(int status);
    size_t position() const { return next_; }
    // The viewer ended the replay before its end (ESC).
    bool endedByViewer() const { return endedByViewer_; }
    int shotsTaken() const { return shots_; }
    // Seconds of the play at the last reading of its clock.
    double playSeconds() const { return seconds_; }

    void frame(Machine& m) override;
    void pause(Machine& m) override;
    void awaitInput(Machine& m) override;
    void delay(Machine& m, double seconds) override;
    void mouse(Machine& m, MouseRegisters& r) override;
    double now(Machine& m) override;
    std::optional<double> seed(Machine& m) override;
    bool hovers(Machine& m) override;
    void takeKeys(KeyBuffer& arriving, KeyBuffer& buffer) override;
    void tone(int frequency, float ticks) override;
    void beep() override;
    void file(Machine& m, std::string_view name) override;

   private:
    // The next recorded call, which must be of this kind.
    const RecordedCall& expect(CallKind kind);
    [[noreturn]] void mismatch(const std::string& what) const;
    // After a call: the picture of a screen change.
    void afterCall(Machine& m);
    // Until the play's own time has come (paced), or the virtual time has caught up.
    void keepTime(Machine& m, double when);
    // The keys of the viewer, in a paced replay.
    void controls(Machine& m);

    Machine& machine_;
    const Recording& recording_;
    ReplayOptions options_;
    size_t next_ = 0, nextMark_ = 0;
    int shots_ = 0;
    bool started_ = false, paused_ = false, stepping_ = false, endedByViewer_ = false;
    double firstTime_ = 0;  // the time of day of the first recorded reading
    double seconds_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    std::chrono::steady_clock::duration pausedFor_{};
};

// Fills the empty directory `dir` with the files that the recording holds as they were when
// the game first looked; false with why in `error`.
bool placeRecordedFiles(const Recording& recording, const std::filesystem::path& dir,
                        std::string& error);

// Reads the recording `file`, which this program's `version` must have made; false with one
// line naming the file and saying why in `error`.
bool loadRecording(const std::filesystem::path& file, const std::string& version,
                   Recording& recording, std::string& error);

// Where a replay plays, with the recording's files in it: a directory of its own in memory
// (or in the temporary directory), gone at the end; or `given`, which must be empty and keeps
// what the replay wrote. Throws std::runtime_error when it cannot be made.
class ReplayDirectory {
   public:
    ReplayDirectory(const Recording& recording, const std::filesystem::path& given);
    ~ReplayDirectory();
    ReplayDirectory(const ReplayDirectory&) = delete;
    ReplayDirectory& operator=(const ReplayDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

   private:
    std::filesystem::path path_;
    bool owned_ = false;
};

}  // namespace brazzel
