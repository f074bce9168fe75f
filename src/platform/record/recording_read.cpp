// The reader of a recording: the zlib stream inflated within its limits, then its records one
// by one, each checked as it is read.
#include <zlib.h>

#include <cmath>
#include <cstring>

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/record/recordformat.h"
#include "platform/record/recording.h"

namespace brazzel {

using namespace recordformat;

namespace {

// Reads the records of the stream one by one.
class BodyReader {
   public:
    // Keeps a view and references only, so the body, the recording and the error text must outlive
    // the reader.
    BodyReader(std::string_view body, Recording& r, std::string& error)
        : body_(body), r_(r), error_(error) {}

    // Runs through the records until the body is used up, and succeeds only if the last one was an
    // end. A repeat is carried out by reading the earlier record again, so its differences apply
    // anew each time: a clock record of +4 steps followed by 0x83 gives four readings, each 4
    // steps on.
    bool read() {
        size_t lastStart = 0;  // the record that a repeat repeats
        bool repeatable = false;
        while (at_ < body_.size()) {
            if (ended_) return fail("records after the end");
            const size_t start = at_;
            const uint8_t kind = static_cast<uint8_t>(body_[at_]);
            // The kinds themselves lie below 0x80, so the top bit alone tells a repeat.
            if (kind & kRepeat) {
                if (!repeatable) return fail("a repeat without a record to repeat");
                ++at_;
                for (int n = kind & ~kRepeat; n > 0; --n) {
                    at_ = lastStart;
                    if (!one()) return false;
                }
                // one() left at_ behind the repeated record, not behind this byte. When two repeat
                // bytes follow one record, the second would otherwise never be reached.
                at_ = start + 1;
                continue;
            }
            if (!one()) return false;
            // The kinds that the writer never repeats. After a repeat byte this and lastStart stay
            // as they are, so a run longer than 127 can go on with another.
            repeatable =
                kind != kMark && kind != kFile && kind != kEnd && kind != kKeys && kind != kSeed;
            lastStart = start;
        }
        if (!ended_) return fail("cut short: the play has no end");
        return true;
    }

   private:
    // Returns false so that a check can report and leave in one statement. Within a repeat, the
    // byte named lies in the record being read again.
    bool fail(const std::string& why) {
        error_ = "damaged: " + why + " (byte " + std::to_string(at_) + " of the records)";
        return false;
    }
    bool byte(uint8_t& b) {
        if (at_ >= body_.size()) return fail("cut short in a record");
        b = static_cast<uint8_t>(body_[at_++]);
        return true;
    }
    // Undoes the writer's varint: 0xAC 0x02 gives 44 + 2 * 128 = 300. Ten bytes cover 64 bits; if
    // the tenth still announces another, the number is refused.
    bool varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            v |= uint64_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) return true;
        }
        return fail("a number too long");
    }
    bool fixed(uint64_t& v, int count) {
        v = 0;
        for (int i = 0; i < count; ++i) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            v |= uint64_t{b} << 8 * i;
        }
        return true;
    }
    bool add(const RecordedCall& call) {
        // The limit on the body does not bound the calls, because a single repeat byte can add 127
        // of them.
        if (r_.calls.size() >= kMaxCalls) return fail("more calls than any play makes");
        r_.calls.push_back(call);
        return true;
    }
    // A time of day as the game takes it.
    bool time(double& value, bool grid) {
        uint64_t delta = 0;
        if (!varint(delta)) return false;
        if (grid) {
            steps_ += unzigzag(delta);
            value = static_cast<double>(steps_) / kClockGrid;
            // Keeps the bit pattern current for a later time off the grid, whose difference runs
            // from this one. kClockGrid is a power of two, so dividing a day's steps by it loses
            // nothing.
            now_ = bitsOf(value);
        } else {
            now_ += static_cast<uint64_t>(unzigzag(delta));
            value = doubleOf(now_);
        }
        // Put as a negated range so that NaN, which arbitrary bits can form, fails too.
        if (!(value >= 0 && value < 86400)) return fail("a time of day out of range");
        return true;
    }
    // Reads the record at at_ and leaves at_ just behind it; read() relies on that both to go on
    // and to repeat.
    bool one();

    std::string_view body_;
    Recording& r_;
    std::string& error_;
    size_t at_ = 0;
    uint64_t now_ = 0;
    int64_t steps_ = 0;
    int mouseX_ = 0, mouseY_ = 0, buttons_ = 0;
    bool ended_ = false;
};

bool BodyReader::one() {
    uint8_t kind = 0;
    if (!byte(kind)) return false;
    RecordedCall call;
    uint64_t v = 0;
    switch (kind) {
        case kNow:
        case kNowOnGrid:
            call.kind = CallKind::Now;
            return time(call.value, kind == kNowOnGrid) && add(call);
        case kAwait:
        case kAwaitOnGrid:
            call.kind = CallKind::Await;
            return time(call.value, kind == kAwaitOnGrid) && add(call);
        case kMouse: {
            uint8_t buttons = 0;
            uint64_t dx = 0, dy = 0;
            if (!byte(buttons) || !varint(dx) || !varint(dy)) return false;
            // Worked out in 64 bits and checked before being narrowed and kept, so the state stays
            // in range. A repeated move adds its difference again and is checked each time.
            const int64_t x = mouseX_ + unzigzag(dx), y = mouseY_ + unzigzag(dy);
            // The driver's range, which the game relies on.
            if (buttons > 3 || x < 0 || x > 639 || y < 0 || y > 349)
                return fail("a mouse state out of range");
            buttons_ = buttons;
            mouseX_ = static_cast<int>(x);
            mouseY_ = static_cast<int>(y);
        }
            // The state just stored is handed out the same way as an unchanged one.
            [[fallthrough]];
        case kStill:
            call.kind = CallKind::Mouse;
            call.a = buttons_;
            call.b = mouseX_;
            call.c = mouseY_;
            return add(call);
        case kKeys: {
            if (!varint(v)) return false;
            // A cheap bound before the loop: no count can exceed the bytes left. As a key takes
            // two bytes, a count between half and all of them is caught by byte() below.
            if (v == 0 || v > body_.size() - at_) return fail("a wrong number of keys");
            call.kind = CallKind::Keys;
            call.firstKey = static_cast<uint32_t>(r_.keys.size());
            call.keyCount = static_cast<uint32_t>(v);
            for (uint64_t i = 0; i < v; ++i) {
                RecordedKey key;
                if (!byte(key.ch) || !byte(key.scan)) return false;
                r_.keys.push_back(key);
            }
            return add(call);
        }
        case kNoKeys:
            call.kind = CallKind::Keys;
            // keyCount stays 0; the index is merely where the next keys will go.
            call.firstKey = static_cast<uint32_t>(r_.keys.size());
            return add(call);
        case kSeed: {
            uint8_t present = 0;
            if (!byte(present)) return false;
            if (present > 1) return fail("a wrong seed");
            call.kind = CallKind::Seed;
            call.a = present;
            if (present) {
                if (!fixed(v, 8)) return false;
                call.value = doubleOf(v);
                if (!std::isfinite(call.value)) return fail("a wrong seed");
            }
            return add(call);
        }
        case kFrame:
            call.kind = CallKind::Frame;
            return add(call);
        case kPause:
            call.kind = CallKind::Pause;
            return add(call);
        case kBeep:
            call.kind = CallKind::Beep;
            return add(call);
        case kHovers:
        case kNoHover:
            call.kind = CallKind::Hover;
            call.a = kind == kHovers;
            return add(call);
        case kDelay:
            call.kind = CallKind::Delay;
            if (!fixed(v, 8)) return false;
            call.value = doubleOf(v);
            return add(call);
        case kTone: {
            call.kind = CallKind::Tone;
            uint64_t bits = 0;
            if (!varint(v) || !fixed(bits, 4)) return false;
            // The writer stores the frequency as 32 unsigned bits, so a negative one would arrive
            // above INT32_MAX and is refused.
            if (v > INT32_MAX) return fail("a wrong tone");
            call.a = static_cast<int32_t>(v);
            float ticks = 0;
            const uint32_t b32 = static_cast<uint32_t>(bits);
            std::memcpy(&ticks, &b32, sizeof ticks);
            call.value = ticks;
            return add(call);
        }
        case kMark:
            // The number of calls so far is the mark's position, which is what encodeRecording()
            // compares with its index.
            r_.marks.push_back(r_.calls.size());
            return true;
        case kFile: {
            uint8_t length = 0, present = 0;
            if (!byte(length)) return false;
            // Checked first because substr() would quietly return a shorter name and at_ would
            // pass the end.
            if (length > body_.size() - at_) return fail("cut short in a file's name");
            RecordedFile file;
            file.name = std::string(body_.substr(at_, length));
            at_ += length;
            if (!isDosName(file.name)) return fail("a file name that is no DOS name");
            // If byte() fails, `present` is still 0, so its own message is kept.
            if (!byte(present) || present > 1) return present > 1 ? fail("a wrong file") : false;
            file.present = present == 1;
            if (file.present) {
                if (!varint(v)) return false;
                // Compared with what is left rather than by adding to at_, since a huge length
                // could wrap the sum.
                if (v > body_.size() - at_) return fail("cut short in the file " + file.name);
                file.bytes = std::string(body_.substr(at_, v));
                at_ += v;
            }
            const std::string key = upperCase(file.name);
            // Names differing only in case are one file, and the recorder keeps just the first
            // look at each.
            if (r_.files.count(key)) return fail("the file " + file.name + " twice");
            r_.files.emplace(key, std::move(file));
            return true;
        }
        case kEnd: {
            uint8_t inCall = 0;
            if (!varint(v) || !byte(inCall)) return false;
            if (v > 255 || inCall > 1) return fail("a wrong end");
            r_.status = static_cast<int>(v);
            r_.endedInCall = inCall == 1;
            // Any byte after this makes read() fail.
            ended_ = true;
            return true;
        }
        default:
            return fail("an unknown record");
    }
}

// Inflates the whole stream into `body`, which the caller passes in empty. Succeeds only when the
// stream reaches its own end and uses up the input exactly. A recording saved in mid-play has no
// such end: inflate runs out of input and the answer is "cut short".
bool inflateBody(std::string_view compressed, std::string& body, std::string& error) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "cannot decompress: out of memory";
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    char chunk[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        body.append(chunk, sizeof chunk - z.avail_out);
        // Tested after every chunk, so a small input that inflates enormously is stopped at most
        // one chunk past the limit.
        if (body.size() > kMaxBody) {
            inflateEnd(&z);
            error = "damaged: larger than any play";
            return false;
        }
        if (result == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    // Both are taken from z before inflateEnd() releases its state.
    const size_t rest = z.avail_in;
    const std::string why = z.msg ? z.msg : "the compressed data is wrong";
    inflateEnd(&z);
    if (result == Z_STREAM_END && rest == 0) return true;
    if (result == Z_STREAM_END)
        error = "damaged: bytes after the end";
    else if (result == Z_BUF_ERROR || result == Z_OK)
        error = "cut short";
    else
        error = "damaged: " + why;
    return false;
}

}  // namespace

// On failure `recording` may hold what was read up to the fault, so use it only when this returns
// true.
bool readRecording(std::string_view bytes, Recording& recording, std::string& error) {
    recording = Recording{};
    const size_t magic = sizeof kRecordingMagic - 1;
    // The 3 bytes behind the magic are the format and the version's length. With a version of 3
    // characters the stream starts at byte 6 + 3 + 3 = 12.
    if (bytes.size() < magic + 3 || bytes.substr(0, magic) != kRecordingMagic) {
        error = "not a recording of brazzel";
        return false;
    }
    const uint32_t format = readLE(bytes, magic, 2);
    if (format != kRecordingFormat) {
        error = "a recording in format " + std::to_string(format) + ", this program reads " +
                std::to_string(kRecordingFormat);
        return false;
    }
    // Through uint8_t, because a plain char may be signed and a length above 127 would turn into a
    // huge size.
    const size_t length = static_cast<uint8_t>(bytes[magic + 2]);
    if (bytes.size() < magic + 3 + length) {
        error = "cut short";
        return false;
    }
    recording.version = std::string(bytes.substr(magic + 3, length));
    std::string body;
    if (!inflateBody(bytes.substr(magic + 3 + length), body, error)) return false;
    return BodyReader(body, recording, error).read();
}

}  // namespace brazzel
