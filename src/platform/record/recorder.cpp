#include "platform/record/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/filewrite.h"

namespace brazzel {

namespace {

// More than any picture, help or table of the game holds.
constexpr size_t kLargestFile = 64u * 1024 * 1024;
// A new screen counts once it has stood this long without changing as a whole: an animation
// of the whole screen (the explosion's colours) is one change, marked at its end.
constexpr double kSettleSeconds = 0.1;

}  // namespace

bool readRegularFile(const std::filesystem::path& path, std::string& bytes, size_t limit) {
    // Without waiting: a named pipe in place of a file must not hang the play.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= limit;
    bytes.clear();
    char chunk[65536];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(chunk, static_cast<size_t>(n));
        ok = bytes.size() <= limit;
    }
    ::close(fd);
    return ok;
}

Recorder::Recorder(Machine& machine, std::filesystem::path file, std::string version, bool onGrid)
    : machine_(machine), file_(std::move(file)), writer_(std::move(version)), onGrid_(onGrid) {
    wholeChanges_ = machine.screen().wholeChangeCount();
    machine_.setTap(this);
}

Recorder::~Recorder() {
    machine_.setTap(nullptr);
}

bool Recorder::save(std::string& error) {
    if (file_.empty()) return true;
    WriteFailure failure;
    if (writeFile(file_, writer_.flush(), failure)) return true;
    error = "cannot write the recording " + file_.string() + ": " + describe(failure);
    return false;
}

bool Recorder::finish(int status, std::string& error) {
    writer_.end(status, machine_.endedInCall());
    const bool saved = save(error);
    handOver();
    return saved;
}

void Recorder::endAfterRound(std::function<void(const std::string&)> ended) {
    roundEnded_ = std::move(ended);
}

void Recorder::handOver() {
    if (!roundEnded_) return;
    const auto ended = std::move(roundEnded_);
    roundEnded_ = nullptr;
    ended(writer_.flush());
}

void Recorder::watchRound(Machine& m) {
    const Awaiting what = m.awaited().what;
    if (what == Awaiting::Crosshair) {
        roundPlayed_ = true;
        menuSince_.reset();
        return;
    }
    if (!roundPlayed_ || what != Awaiting::Pointer) return;
    // The menu is drawn; it stands once the next screen change is marked.
    if (!menuSince_) menuSince_ = marks_;
    if (marks_ == *menuSince_) return;
    writer_.end(0, true);
    machine_.setTap(nullptr);
    handOver();
}

void Recorder::checkScreen(Machine& m) {
    const uint64_t whole = m.screen().wholeChangeCount();
    if (whole != wholeChanges_) {
        wholeChanges_ = whole;
        settling_ = true;
        changedAt_ = timeOfDay(m);
        return;
    }
    if (!settling_) return;
    double stood = timeOfDay(m) - changedAt_;
    if (stood < 0) stood += kSecondsPerDay;  // midnight came between
    if (stood < kSettleSeconds) return;
    settling_ = false;
    writer_.mark();
    ++marks_;
    std::string error;
    if (!save(error) && !reported_) {
        // The play goes on; the end tries once more and says so if it fails again.
        std::cerr << "brazzel: " << error << "\n";
        reported_ = true;
    }
}

void Recorder::frame(Machine& m) {
    writer_.call(CallKind::Frame);
    showFrame(m);
    checkScreen(m);
    if (roundEnded_) watchRound(m);
}

void Recorder::pause(Machine& m) {
    writer_.call(CallKind::Pause);
    shortPause(m);
    checkScreen(m);
}

void Recorder::awaitInput(Machine& m) {
    waitForInput(m);
    const double when = timeOfDay(m);
    writer_.await(onGrid_ ? std::floor(when * kClockGrid) / kClockGrid : when);
    checkScreen(m);
}

void Recorder::delay(Machine& m, double seconds) {
    writer_.delay(seconds);
    pacedDelay(m, seconds);
    checkScreen(m);
}

void Recorder::mouse(Machine& m, MouseRegisters& r) {
    readMouse(m, r);
    writer_.mouse(r.bx, r.cx, r.dx);
}

double Recorder::now(Machine& m) {
    double value = timeOfDay(m);
    if (onGrid_) value = std::floor(value * kClockGrid) / kClockGrid;
    writer_.now(value);
    return value;
}

std::optional<double> Recorder::seed(Machine& m) {
    const std::optional<double> value = backendSeed(m);
    writer_.seed(value);
    return value;
}

bool Recorder::hovers(Machine& m) {
    const bool value = pointerHovering(m);
    writer_.hovers(value);
    return value;
}

void Recorder::takeKeys(KeyBuffer& arriving, KeyBuffer& buffer) {
    RecordedKey taken[KeyBuffer::kCapacity + 1];
    size_t count = 0;
    while (!arriving.empty()) {
        const DosKey key = arriving.pop();
        if (count < std::size(taken)) taken[count++] = {key.ch, key.scan};
        buffer.push(key);
    }
    writer_.keys(taken, count);
}

void Recorder::tone(int frequency, float ticks) {
    writer_.tone(frequency, ticks);
}

void Recorder::beep() {
    writer_.call(CallKind::Beep);
}

void Recorder::file(Machine& m, std::string_view name) {
    if (!isDosName(name)) return;  // the service refuses it without looking
    const std::string key = upperCase(name);
    if (!looked_.insert(key).second) return;
    RecordedFile file;
    // A directory that cannot be listed is the game's to report; the recording keeps no file.
    std::error_code unlisted;
    const std::filesystem::path path = findAnyCase(m.directory(), name, unlisted);
    file.name = path.empty() ? std::string(name) : path.filename().string();
    file.present = !path.empty() && readRegularFile(path, file.bytes, kLargestFile);
    if (!file.present) file.bytes.clear();
    writer_.file(file);
}

}  // namespace brazzel
