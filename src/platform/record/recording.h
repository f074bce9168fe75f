#pragma once
// A play as the game received it from outside: every call it made on the machine, in order,
// with the value each one handed it (a time of day, a mouse state, the keys that arrived),
// and the content of every file it looked at, as it was when it first did.
//
// The file: the magic "BRZREC", a format number (2 bytes, least significant first), the
// length of the version text (1 byte) and the text; then one zlib stream of records, each a
// kind byte and what that kind carries:
//
//   now     the time of day: the difference of its IEEE-754 bits from the previous time's,
//           zigzag varint; "now on the grid", for a time that is a whole number of steps of
//           1/kClockGrid s: the difference of that number from the previous one of the grid
//   mouse   the buttons (1 byte) and the differences of x and y from the previous state
//           (zigzag varints); "still": the previous state again, nothing more
//   keys    their number (varint), then character and scan code of each; "no keys": none
//   seed    a flag byte and, when it is 1, the seed's 8 bytes
//   hovers, "no hover": whether a pointer stands over the picture (a mouse) or not (a touch
//           screen): nothing more
//   frame, pause, await, beep: nothing; delay: the seconds' 8 bytes; tone: the frequency
//           (varint) and the length in ticks (4 bytes of a float)
//   await   besides, when the input came: the time of day as "now" carries it, in either form
//   mark    a new screen stands since the frame before (for shots; not a call)
//   file    the name as spelt in the directory (1 byte of length, the name), a flag byte (1:
//           there, 0: no such file) and, when there, its length (varint) and its bytes
//   end     the exit status (varint) and a flag byte, 1 when the machine ended the play
//           inside the last call (the window was closed); the last record
//   repeat  0x80 + n (1..127): the record before, n more times
//
// Numbers of 8 or 4 bytes are stored least significant byte first.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brazzel {

enum class CallKind : uint8_t {
    Now = 1,
    Mouse,
    Keys,
    Seed,
    Frame,
    Pause,
    Await,
    Delay,
    Tone,
    Beep,
    Hover,
};

// What one call handed the game (or, for delay and tone, what the game asked for).
struct RecordedCall {
    CallKind kind = CallKind::Frame;
    double value = 0;             // now, seed, delay; await: when the input came; tone: its ticks
    int32_t a = 0, b = 0, c = 0;  // mouse: buttons, x, y; seed: 1 when there is one; tone: Hz;
                                  // hover: 1 when a pointer hovers
    uint32_t firstKey = 0, keyCount = 0;  // keys: in Recording::keys
};

struct RecordedKey {
    uint8_t ch = 0, scan = 0;
};

struct RecordedFile {
    std::string name;  // as spelt in the game directory
    bool present = false;
    std::string bytes;
};

struct Recording {
    std::string version;
    std::vector<RecordedCall> calls;
    std::vector<RecordedKey> keys;
    // By the name in capitals, as the game's file names are matched.
    std::map<std::string, RecordedFile> files;
    // The number of calls before each screen change.
    std::vector<size_t> marks;
    int status = 0;
    bool endedInCall = false;  // the machine ended the play inside the last call
};

// The name of a call's kind, for messages.
const char* callName(CallKind kind);

inline constexpr char kRecordingMagic[] = "BRZREC";
// The steps a second of the clock that a recording in a window hands the game: fine enough
// for every wait of the game, coarse enough that a wait loop's readings, a millisecond
// apart, differ little and compress well.
inline constexpr double kClockGrid = 4096;
inline constexpr int kRecordingFormat = 2;

// Collects the records of a play. Appending touches only a buffer reserved in advance;
// compressing and taking the bytes is left to flush(), at a screen change and at the end.
class RecordingWriter {
   public:
    explicit RecordingWriter(std::string version);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    void now(double value);
    void mouse(int buttons, int x, int y);
    void keys(const RecordedKey* keys, size_t count);
    void seed(std::optional<double> seed);
    void hovers(bool hovers);
    void call(CallKind kind);  // frame, pause, beep
    void await(double when);
    void delay(double seconds);
    void tone(int frequency, float ticks);
    void mark();
    void file(const RecordedFile& file);
    void end(int status, bool inCall);

    // The calls recorded so far.
    size_t calls() const { return calls_; }

    // The whole recording so far, as it would be read: whatever was appended is compressed
    // on. Once end() was called, the stream is complete.
    const std::string& flush();

   private:
    void record(const uint8_t* bytes, size_t size, bool repeatable);
    void time(uint8_t kind, uint8_t gridKind, double value);
    void endRepeat();
    // More: whatever it can; Sync: all of it, readable at once; Finish: the stream's end.
    enum class Flush { More, Sync, Finish };
    void compress(Flush flush);

    struct Stream;
    std::string out_;  // the file's bytes: the head and what the stream has given so far
    std::vector<uint8_t> pending_;  // records not yet compressed
    uint8_t last_[32] = {};
    size_t lastSize_ = 0;
    int repeats_ = 0;
    uint64_t lastNow_ = 0;
    int64_t lastSteps_ = 0;
    size_t calls_ = 0;
    int mouseX_ = 0, mouseY_ = 0, mouseButtons_ = -1;
    bool ended_ = false, finished_ = false;
    Stream* stream_ = nullptr;
};

// A recording's file: its files first, then its calls and marks.
std::string encodeRecording(const Recording& recording);

// Reads a whole recording; false with one line saying what is wrong in `error`.
bool readRecording(std::string_view bytes, Recording& recording, std::string& error);

}  // namespace brazzel
