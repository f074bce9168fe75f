/*
 * Stands between a running game and its machine and answers the game's calls from a recorded play.
 * Most tap methods take the same path: expect() matches the next recorded call and advances next_,
 * the method hands over the recorded values or keeps time, and afterCall() writes due pictures and
 * may end the program. A paced replay also reads the viewer's keys, which steer the replay and are
 * kept from the game. Before that, loadRecording() reads and checks the recording, and
 * ReplayDirectory lays out its files. A difference from the recording leaves as an exception, so
 * the game's code does not go on past it.
 */
#include "platform/record/replayer.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/filewrite.h"
#include "platform/pngfile.h"
#include "platform/record/recorder.h"

namespace brazzel {

namespace {

using Clock = std::chrono::steady_clock;

std::string callText(const RecordedCall& c) {
    return std::string("a ") + callName(c.kind);
}

}  // namespace

// The machine and the recording are held by reference, so both must outlive the replayer; the
// destructor still uses the machine.
Replayer::Replayer(Machine& machine, const Recording& recording, ReplayOptions options)
    : machine_(machine), recording_(recording), options_(std::move(options)) {
    machine_.setTap(this);
}

Replayer::~Replayer() {
    machine_.setTap(nullptr);
}

void Replayer::mismatch(const std::string& what) const {
    throw ReplayMismatch("replay: " + what);
}

// next_ advances only on a match. Before that the call's number counted from one is next_ + 1,
// afterwards next_ itself: for the fifth call the message here adds one to 4, while delay() and
// tone() print 5 as it stands. The reference returned points into the recording.
const RecordedCall& Replayer::expect(CallKind kind) {
    if (next_ >= recording_.calls.size())
        mismatch(std::string("the game makes a ") + callName(kind) + " call after the last (" +
                 std::to_string(next_) + ") that the recording holds");
    const RecordedCall& c = recording_.calls[next_];
    if (c.kind != kind)
        mismatch("call " + std::to_string(next_ + 1) + " is a " + callName(kind) +
                 ", the recording has " + callText(c) + " there");
    ++next_;
    return c;
}

// Runs last in a tap method, since it can throw ProgramEnd; the game then never receives that
// call's return value. Pictures come before the throw, so the last screen is written too.
void Replayer::afterCall(Machine& m) {
    if (options_.afterCall) options_.afterCall(m, next_);
    // A mark is a number of calls: mark 3 falls due once the third call has matched. Two equal
    // marks give two pictures.
    while (nextMark_ < recording_.marks.size() && recording_.marks[nextMark_] <= next_) {
        ++nextMark_;
        if (options_.shots.empty()) continue;
        // Room for any positive int: ten digits, ".png" and the terminator make 15 bytes.
        char name[16];
        std::snprintf(name, sizeof name, "%04d.png", ++shots_);
        writePagePng(m.screen(), options_.shots / name);
    }
    // The play ended here from outside the game (the window was closed, the recording of a
    // round was done), after the screen it showed last.
    if (next_ == recording_.calls.size() && recording_.endedInCall)
        throw ProgramEnd{recording_.status};
}

// When afterCall() ended the program, the status it threw is the recording's own, so passing that
// one on here matches.
void Replayer::finish(int status) {
    if (next_ < recording_.calls.size())
        mismatch("the game ended after call " + std::to_string(next_) +
                 ", the recording goes on to " + std::to_string(recording_.calls.size()));
    if (status != recording_.status)
        mismatch("the game ended with status " + std::to_string(status) + ", the recording with " +
                 std::to_string(recording_.status));
}

void Replayer::keepTime(Machine& m, double when) {
    // The first reading sets the origin of both clocks, so later times are compared as seconds
    // since then, not as times of day.
    if (!started_) {
        started_ = true;
        firstTime_ = when;
        wallStart_ = Clock::now();
    }
    double seconds = when - firstTime_;
    // With a first reading of 86390 and a later one of 5, the difference of -86385 becomes 15
    // seconds.
    if (seconds < 0) seconds += kSecondsPerDay;  // the play went past midnight
    seconds_ = seconds;
    if (!options_.paced) {
        // A machine in virtual time, started at midnight, is moved on to the play's time, so
        // that the speaker's tones keep their places in the sound.
        const double behind = seconds - timeOfDay(m);
        // The machine is only ever moved forward: at 11.5 s with the play at 12 it is delayed by
        // 0.5 s, and when it is ahead it stays there.
        if (behind > 0) pacedDelay(m, behind);
        return;
    }
    for (;;) {
        // Comes before the wall clock is read, so that a pause just ended is already in
        // pausedFor_. With 10 s gone and 3 of them paused, the replay stands at 7.
        controls(m);
        const double wall =
            std::chrono::duration<double>(Clock::now() - wallStart_ - pausedFor_).count();
        if (wall >= seconds) return;
        shortPause(m);  // the window shows the page and takes the viewer's keys meanwhile
    }
}

void Replayer::controls(Machine& m) {
    if (!options_.paced) return;
    KeyBuffer& keys = arrivingKeys(m);
    auto take = [&] {
        while (!keys.empty()) {
            const DosKey key = keys.pop();
            if (key.ch == ' ') {
                paused_ = !paused_;
                stepping_ = false;
            } else if (key.ch == '.' || (key.ch == 0 && key.scan == 0x4D)) {
                // Lets the replay run on until frame() has shown one more picture and pauses it
                // again.
                paused_ = false;
                stepping_ = true;
            } else if (key.ch == 27) {
                endedByViewer_ = true;
                throw ProgramEnd{0};
            }
        }
    };
    take();
    const Clock::time_point start = Clock::now();
    while (paused_) {
        // The page goes on being shown during a pause, and the keys are looked at after each
        // showing; SPACE, a step or ESC leaves the loop.
        showFrame(m);
        take();
    }
    // Time spent paused is taken off in keepTime(); otherwise the replay would rush to catch up
    // after a pause.
    pausedFor_ += Clock::now() - start;
}

void Replayer::frame(Machine& m) {
    expect(CallKind::Frame);
    showFrame(m);
    if (options_.paced) {
        controls(m);
        if (stepping_) {
            paused_ = true;
            // Cleared before controls() waits, because the key that ends this wait may ask for
            // another step and set it again.
            stepping_ = false;
            controls(m);
        }
    }
    afterCall(m);
}

void Replayer::pause(Machine& m) {
    expect(CallKind::Pause);
    shortPause(m);
    afterCall(m);
}

void Replayer::awaitInput(Machine& m) {
    const RecordedCall& c = expect(CallKind::Await);
    keepTime(m, c.value);
    afterCall(m);
}

void Replayer::delay(Machine& m, double seconds) {
    const RecordedCall& c = expect(CallKind::Delay);
    // Compared exactly, with no tolerance: the game must arrive at the very same number.
    if (c.value != seconds)
        mismatch("call " + std::to_string(next_) + " is a delay of " + std::to_string(seconds) +
                 " s, the recording's is " + std::to_string(c.value) + " s");
    pacedDelay(m, seconds);
    afterCall(m);
}

void Replayer::mouse(Machine& m, MouseRegisters& r) {
    const RecordedCall& c = expect(CallKind::Mouse);
    r.bx = static_cast<int16_t>(c.a);
    r.cx = static_cast<int16_t>(c.b);
    r.dx = static_cast<int16_t>(c.c);
    afterCall(m);
}

// The game gets the recorded time, whatever the machine's clock reads; keepTime() only brings the
// replay up to that moment.
double Replayer::now(Machine& m) {
    const RecordedCall& c = expect(CallKind::Now);
    keepTime(m, c.value);
    afterCall(m);
    return c.value;
}

std::optional<double> Replayer::seed(Machine& m) {
    const RecordedCall& c = expect(CallKind::Seed);
    afterCall(m);
    // A zero here means that the play had no seed, which keeps that case apart from a seed of 0.0.
    if (c.a == 0) return std::nullopt;
    return c.value;
}

bool Replayer::hovers(Machine& m) {
    const RecordedCall& c = expect(CallKind::Hover);
    afterCall(m);
    return c.a != 0;
}

void Replayer::takeKeys(KeyBuffer& arriving, KeyBuffer& buffer) {
    const RecordedCall& c = expect(CallKind::Keys);
    // The viewer's commands are read first, since the clear below drops whatever is left.
    controls(machine_);
    arriving.clear();  // the viewer's keys never reach the game
    // The keys of all calls lie in one list: firstKey 7 and keyCount 3 give entries 7, 8 and 9,
    // which must exist. A count of 0 hands over nothing.
    for (uint32_t i = 0; i < c.keyCount; ++i) {
        const RecordedKey& k = recording_.keys[c.firstKey + i];
        buffer.push(DosKey{k.ch, k.scan});
    }
    afterCall(machine_);
}

void Replayer::tone(int frequency, float ticks) {
    const RecordedCall& c = expect(CallKind::Tone);
    // The ticks are compared as float, the type the game passes, so a recorded double 0.1 equals
    // 0.1f.
    if (c.a != frequency || static_cast<float>(c.value) != ticks)
        mismatch("call " + std::to_string(next_) + " is a tone of " + std::to_string(frequency) +
                 " Hz, the recording's is of " + std::to_string(c.a) + " Hz");
    afterCall(machine_);
}

void Replayer::beep() {
    expect(CallKind::Beep);
    afterCall(machine_);
}

// Uses up no recorded call. Names are looked up in upper case, and a file recorded as not present
// still passes, though placeRecordedFiles() writes none for it.
void Replayer::file(Machine&, std::string_view name) {
    if (!isDosName(name)) return;
    if (!recording_.files.count(upperCase(name)))
        mismatch("the game looks for the file " + std::string(name) + " at call " +
                 std::to_string(next_) + ", which the recording does not hold");
}

// Stops at the first failure and leaves the files already written; clearing them away is up to the
// caller.
bool placeRecordedFiles(const Recording& recording, const std::filesystem::path& dir,
                        std::string& error) {
    for (const auto& [key, file] : recording.files) {
        if (!file.present) continue;
        // The reader took only DOS names: a name can lead nowhere but into `dir`.
        if (!isDosName(file.name)) {
            error = "the recording names a file '" + file.name + "'";
            return false;
        }
        const std::filesystem::path path = dir / file.name;
        WriteFailure failure;
        if (!writeFile(path, file.bytes, failure)) {
            error = "cannot write " + path.string() + ": " + describe(failure);
            return false;
        }
    }
    return true;
}

}  // namespace brazzel

namespace brazzel {

bool loadRecording(const std::filesystem::path& file, const std::string& version,
                   Recording& recording, std::string& error) {
    // Larger than any recording of a play.
    constexpr size_t kLargestRecording = 512u * 1024 * 1024;
    std::string bytes;
    const std::string name = "recording '" + file.string() + "'";
    if (!readRegularFile(file, bytes, kLargestRecording)) {
        error = "cannot read the " + name;
        return false;
    }
    if (!readRecording(bytes, recording, error)) {
        error = name + ": " + error;
        return false;
    }
    // Checked after reading, so `recording` is already filled when this returns false. The
    // versions must be equal as text; a newer program does not take an older recording.
    if (recording.version != version) {
        error = name + " was made by brazzel " + recording.version + ", this is brazzel " + version;
        return false;
    }
    return true;
}

ReplayDirectory::ReplayDirectory(const Recording& recording, const std::filesystem::path& given) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!given.empty()) {
        // is_empty() gives false on an error, so a path that does not exist is refused as well,
        // not created.
        if (!fs::is_empty(given, ec) || ec)
            throw std::runtime_error("a replay plays in an empty directory: '" + given.string() +
                                     "' is not");
        path_ = given;
    } else {
        const fs::path shm = "/dev/shm";
        const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                  ? shm
                                  : fs::temp_directory_path();
        std::string name = (base / "brazzel-replay-XXXXXX").string();
        // mkdtemp() replaces the six X's in place, so `name` holds the real path afterwards.
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("cannot make a directory for the replay in " + base.string());
        path_ = name;
        owned_ = true;
    }
    std::string error;
    if (!placeRecordedFiles(recording, path_, error)) {
        // The destructor does not run when the constructor throws, so a directory made here is
        // removed here. A given one is left as it is.
        if (owned_) fs::remove_all(path_, ec);
        throw std::runtime_error(error);
    }
}

ReplayDirectory::~ReplayDirectory() {
    // With an error code remove_all() does not throw for a failed removal, which must not happen
    // in a destructor.
    std::error_code ec;
    if (owned_) std::filesystem::remove_all(path_, ec);
}

}  // namespace brazzel
