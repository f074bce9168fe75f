#pragma once
// Records a play: between the game and the real machine, it keeps every value that reaches
// the game and every file as the game first looked at it, and writes the recording at each
// screen change and at the end.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/machine.h"
#include "platform/record/recording.h"

namespace brazzel {

class Recorder : public MachineTap {
   public:
    // Puts itself between the game and `machine` until it is destroyed. The recording goes to
    // `file`; with none, it stays in memory (bytes()). On the grid, the clock hands the game
    // its times in whole steps of 1/kClockGrid s: for a machine in real time, whose readings
    // would otherwise differ in every bit.
    Recorder(Machine& machine, std::filesystem::path file, std::string version,
             bool onGrid = false);
    ~Recorder() override;

    // A recording of the next round: once a round has been played and the main menu stands
    // again, the recording ends there, as a play ends that the machine ends inside a call,
    // and `ended` is given the whole recording; the game goes on unrecorded. A play that ends
    // before gives it at finish().
    void endAfterRound(std::function<void(const std::string&)> ended);

    // The play has ended with `status`: the whole recording is written. False, with why in
    // `error`, when the file cannot be written.
    bool finish(int status, std::string& error);
    // Writes what was recorded so far, which then reads as a recording cut short.
    bool write(std::string& error) { return save(error); }
    // The records so far, as the file holds them after the next write.
    const std::string& bytes() { return writer_.flush(); }
    size_t calls() const { return writer_.calls(); }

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
    // Once a new screen is on view and stands, it is marked and the recording so far goes to
    // the disk.
    void checkScreen(Machine& m);
    bool save(std::string& error);
    // After a frame: whether the round is over and the main menu stands.
    void watchRound(Machine& m);
    void handOver();

    Machine& machine_;
    std::filesystem::path file_;
    RecordingWriter writer_;
    uint64_t wholeChanges_ = 0;
    bool settling_ = false;         // a new screen is on view that has not stood long enough yet
    double changedAt_ = 0;          // when, as a time of day
    std::set<std::string> looked_;  // the files kept, by the name in capitals
    bool reported_ = false;         // a failed write was told once
    bool onGrid_ = false;
    uint64_t marks_ = 0;
    std::function<void(const std::string&)> roundEnded_;
    bool roundPlayed_ = false;
    std::optional<uint64_t> menuSince_;  // the marks made when the menu came after the round
};

// The bytes of the regular file at `path`, at most `limit`; false when there is none or it
// cannot be read (a pipe, a directory, a link to nowhere).
bool readRegularFile(const std::filesystem::path& path, std::string& bytes, size_t limit);

}  // namespace brazzel
