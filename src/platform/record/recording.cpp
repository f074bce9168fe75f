/*
 * Turns the calls of a play into the bytes of a recording. Most calls become a short record that
 * passes through record(), which folds a repeated one into a count; keys and files vary in length
 * and go straight to pending_. From there compress() feeds the stream, whose output follows the
 * head in out_. Times and mouse states are stored as differences from the one before, so the order
 * of calls is part of the data. After end() nothing more is taken, and the next flush() completes
 * the stream.
 */
#include "platform/record/recording.h"

#ifndef BRAZZEL_NO_ZLIB
#include <zlib.h>
#endif

#include <cmath>
#include <cstring>

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/record/recordformat.h"
#include "platform/record/storedzlib.h"

namespace brazzel {

using namespace recordformat;

namespace {

// Room for the records of many seconds of play before anything has to be compressed.
constexpr size_t kPendingRoom = 256 * 1024;
// A record of at most 32 bytes, built on the stack.
struct Bytes {
    // Callers must stay within the 32 bytes. The longest record built here is a mouse move with
    // 12: kind, buttons and two varints of at most 5.
    uint8_t data[32];
    size_t size = 0;
    void byte(uint8_t b) { data[size++] = b; }
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<uint8_t>(v));
    }
    void fixed(uint64_t v, int count) {
        for (int i = 0; i < count; ++i, v >>= 8) byte(static_cast<uint8_t>(v));
    }
};

}  // namespace

const char* callName(CallKind kind) {
    switch (kind) {
        case CallKind::Now:
            return "clock";
        case CallKind::Mouse:
            return "mouse";
        case CallKind::Keys:
            return "keyboard";
        case CallKind::Seed:
            return "seed";
        case CallKind::Frame:
            return "frame";
        case CallKind::Pause:
            return "pause";
        case CallKind::Await:
            return "wait for input";
        case CallKind::Delay:
            return "delay";
        case CallKind::Tone:
            return "tone";
        case CallKind::Beep:
            return "beep";
        case CallKind::Hover:
            return "pointer hover";
    }
    // Reached only by a value outside the enumeration, such as a number cast to CallKind.
    return "?";
}

#ifndef BRAZZEL_NO_ZLIB
// The records deflated by zlib.
struct RecordingWriter::Stream {
    z_stream z{};
    explicit Stream(std::string&) { deflateInit(&z, Z_DEFAULT_COMPRESSION); }
    ~Stream() { deflateEnd(&z); }
    // Takes in all of `in`. A full chunk means deflate may hold more output, so the loop runs
    // until one comes back with room left; at the finish it also goes on until deflate no longer
    // answers Z_OK, as the stream's end may need several rounds.
    void write(std::vector<uint8_t>& in, Flush flush, std::string& out) {
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(in.size());
        const int mode = flush == Flush::Finish ? Z_FINISH
                         : flush == Flush::Sync ? Z_SYNC_FLUSH
                                                : Z_NO_FLUSH;
        uint8_t chunk[16384];
        int result = Z_OK;
        do {
            z.next_out = chunk;
            z.avail_out = sizeof chunk;
            result = deflate(&z, mode);
            out.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
        } while (z.avail_out == 0 || (mode == Z_FINISH && result == Z_OK));
    }
};
#else
// A build without zlib (the web page) stores the records as they are, in a stream that every
// inflate reads; the page compresses it for the download.
struct RecordingWriter::Stream {
    StoredZlib stored;
    explicit Stream(std::string& out) { StoredZlib::begin(out); }
    void write(std::vector<uint8_t>& in, Flush flush, std::string& out) {
        stored.add(in.data(), in.size(), out);
        if (flush == Flush::Finish) stored.finish(out);
    }
};
#endif

RecordingWriter::RecordingWriter(std::string version) {
    out_.append(kRecordingMagic, sizeof kRecordingMagic - 1);
    appendLE(out_, kRecordingFormat, 2);
    // The length has one byte in the head, so a longer text is cut before it is written.
    if (version.size() > 255) version.resize(255);
    out_ += static_cast<char>(version.size());
    out_ += version;
    pending_.reserve(kPendingRoom);
    // Made after the head is in out_, because a stream may write its own start there at once.
    stream_ = new Stream(out_);
}

RecordingWriter::~RecordingWriter() {
    delete stream_;
}

// Must run before anything else is appended, since a repeat byte refers to the record just before
// it. Five repeats give 0x85.
void RecordingWriter::endRepeat() {
    if (repeats_ > 0) pending_.push_back(static_cast<uint8_t>(kRepeat | repeats_));
    repeats_ = 0;
}

// Counts a call even when it is folded away, so calls() is the number of calls and not of records.
// `size` must not exceed the 32 bytes of last_.
void RecordingWriter::record(const uint8_t* bytes, size_t size, bool repeatable) {
    if (ended_) return;
    const uint8_t kind = size > 0 ? bytes[0] : 0;
    if (kind != kMark && kind != kEnd) ++calls_;
    if (repeatable && size == lastSize_ && std::memcmp(bytes, last_, size) == 0) {
        // The count has seven bits, so a full one is written out while last_ stays valid: 200
        // repeats become 0xFF (127) and 0xC9 (73).
        if (++repeats_ == kMaxRepeat) endRepeat();
        return;
    }
    endRepeat();
    pending_.insert(pending_.end(), bytes, bytes + size);
    if (repeatable) {
        std::memcpy(last_, bytes, size);
        lastSize_ = size;
    } else {
        lastSize_ = 0;  // nothing repeats a mark, a file or the end
    }
    // Leaves room in the reserved buffer for one more record of full size, so that appending it
    // needs no new memory.
    if (pending_.size() > kPendingRoom - sizeof last_) compress(Flush::More);
}

// Equal steps give equal bytes: a clock that moves on 4 steps at every reading yields the same
// record each time, which record() then folds. lastNow_ follows times of both forms but lastSteps_
// only those on the grid; the reader keeps its two values by the same rule, and they must change
// together.
void RecordingWriter::time(uint8_t kind, uint8_t gridKind, double value) {
    Bytes b;
    int64_t steps = 0;
    const uint64_t bits = bitsOf(value);
    if (onGrid(value, steps)) {
        b.byte(gridKind);
        b.varint(zigzag(steps - lastSteps_));
        lastSteps_ = steps;
    } else {
        b.byte(kind);
        b.varint(zigzag(static_cast<int64_t>(bits - lastNow_)));
    }
    lastNow_ = bits;
    record(b.data, b.size, true);
}

void RecordingWriter::now(double value) {
    time(kNow, kNowOnGrid, value);
}

void RecordingWriter::mouse(int buttons, int x, int y) {
    Bytes b;
    // mouseButtons_ starts at -1, so the first state is written in full even when it is all zero.
    if (buttons == mouseButtons_ && x == mouseX_ && y == mouseY_) {
        b.byte(kStill);
    } else {
        b.byte(kMouse);
        b.byte(static_cast<uint8_t>(buttons));
        b.varint(zigzag(x - mouseX_));
        b.varint(zigzag(y - mouseY_));
        mouseButtons_ = buttons;
        mouseX_ = x;
        mouseY_ = y;
    }
    record(b.data, b.size, true);
}

void RecordingWriter::keys(const RecordedKey* keys, size_t count) {
    if (count == 0) {
        const uint8_t none = kNoKeys;
        record(&none, 1, true);
        return;
    }
    // Keys bypass record() because they may not fit last_, so its duties are done here: refuse
    // after the end, count the call, close the open repeat and forget the last record.
    if (ended_) return;
    ++calls_;
    endRepeat();
    lastSize_ = 0;
    Bytes head;
    head.byte(kKeys);
    head.varint(count);
    pending_.insert(pending_.end(), head.data, head.data + head.size);
    for (size_t i = 0; i < count; ++i) {
        pending_.push_back(keys[i].ch);
        pending_.push_back(keys[i].scan);
    }
}

void RecordingWriter::seed(std::optional<double> seed) {
    Bytes b;
    b.byte(kSeed);
    b.byte(seed ? 1 : 0);
    if (seed) b.fixed(bitsOf(*seed), 8);
    record(b.data, b.size, false);
}

void RecordingWriter::hovers(bool hovers) {
    const uint8_t byte = hovers ? kHovers : kNoHover;
    record(&byte, 1, true);
}

void RecordingWriter::call(CallKind kind) {
    const uint8_t byte = kind == CallKind::Frame   ? kFrame
                         : kind == CallKind::Pause ? kPause
                                                   : kBeep;
    record(&byte, 1, true);
}

void RecordingWriter::await(double when) {
    time(kAwait, kAwaitOnGrid, when);
}

void RecordingWriter::delay(double seconds) {
    Bytes b;
    b.byte(kDelay);
    b.fixed(bitsOf(seconds), 8);
    record(b.data, b.size, true);
}

void RecordingWriter::tone(int frequency, float ticks) {
    Bytes b;
    b.byte(kTone);
    b.varint(static_cast<uint32_t>(frequency));
    uint32_t bits = 0;
    std::memcpy(&bits, &ticks, sizeof bits);
    b.fixed(bits, 4);
    record(b.data, b.size, true);
}

// Also breaks a run: the record after a mark is written in full, as the reader accepts no repeat
// directly behind one.
void RecordingWriter::mark() {
    const uint8_t byte = kMark;
    record(&byte, 1, false);
}

void RecordingWriter::file(const RecordedFile& file) {
    if (ended_) return;
    endRepeat();
    lastSize_ = 0;
    pending_.push_back(kFile);
    pending_.push_back(static_cast<uint8_t>(file.name.size()));
    pending_.insert(pending_.end(), file.name.begin(), file.name.end());
    pending_.push_back(file.present ? 1 : 0);
    if (file.present) {
        Bytes length;
        length.varint(file.bytes.size());
        pending_.insert(pending_.end(), length.data, length.data + length.size);
        pending_.insert(pending_.end(), file.bytes.begin(), file.bytes.end());
    }
    // Compresses at half the room already, since file contents can be large and the calls that
    // follow need the space.
    if (pending_.size() > kPendingRoom / 2) compress(Flush::More);
}

void RecordingWriter::end(int status, bool inCall) {
    if (ended_) return;
    Bytes b;
    b.byte(kEnd);
    b.varint(static_cast<uint32_t>(status));
    b.byte(inCall ? 1 : 0);
    // Has to come before ended_ is set, or record() would drop it. A second end() is ignored, so
    // the first status stands, as when a recorded round ended before the play did.
    record(b.data, b.size, false);
    ended_ = true;
}

void RecordingWriter::compress(Flush flush) {
    stream_->write(pending_, flush, out_);
    // Clearing keeps the vector's capacity, so the reserved room serves again.
    pending_.clear();
}

const std::string& RecordingWriter::flush() {
    if (finished_) return out_;
    // An open count is not yet in pending_; without this the bytes would lack the latest repeats.
    // The run can go on afterwards with a new repeat byte.
    endRepeat();
    compress(ended_ ? Flush::Finish : Flush::Sync);
    finished_ = ended_;
    return out_;
}

std::string encodeRecording(const Recording& r) {
    RecordingWriter writer(r.version);
    for (const auto& [key, file] : r.files) writer.file(file);
    size_t mark = 0;
    // One turn more than there are calls, for marks behind the last one. The marks must ascend:
    // with 3 calls, marks 2, 2, 3 put two before the third call and one after it.
    for (size_t i = 0; i <= r.calls.size(); ++i) {
        while (mark < r.marks.size() && r.marks[mark] == i) {
            writer.mark();
            ++mark;
        }
        if (i == r.calls.size()) break;
        const RecordedCall& c = r.calls[i];
        switch (c.kind) {
            case CallKind::Now:
                writer.now(c.value);
                break;
            case CallKind::Mouse:
                writer.mouse(c.a, c.b, c.c);
                break;
            case CallKind::Keys:
                writer.keys(r.keys.data() + c.firstKey, c.keyCount);
                break;
            case CallKind::Seed:
                writer.seed(c.a ? std::optional<double>(c.value) : std::nullopt);
                break;
            case CallKind::Await:
                writer.await(c.value);
                break;
            case CallKind::Delay:
                writer.delay(c.value);
                break;
            case CallKind::Tone:
                writer.tone(c.a, static_cast<float>(c.value));
                break;
            case CallKind::Hover:
                writer.hovers(c.a != 0);
                break;
            default:
                writer.call(c.kind);
        }
    }
    writer.end(r.status, r.endedInCall);
    return writer.flush();
}

}  // namespace brazzel
