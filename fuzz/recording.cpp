// The reader of a recording (--replay FILE) on any bytes: it takes the file or says in one
// line why not, and what it takes reads the same once written again.
#include "platform/record/recording.h"

#include <cstdlib>

#include "fuzz.h"

namespace brazzel::fuzz {

namespace {

// A short play: the seed, a few readings of the clock, a mouse that moves and stands, a
// pointer that hovers and then not, keys, a tone, the files it looked at and a screen change.
std::string play(bool withFiles, int frames) {
    RecordingWriter w("0.1.0");
    w.seed(std::nullopt);
    if (withFiles) {
        w.file({"BRAZZEL.INI", true, std::string(120, '\1')});
        w.file({"brazzel.dat", false, ""});
        w.file({"schrift1.bmp", true, plainBitmap(16, 8, 3)});
    }
    double t = 43200;
    for (int i = 0; i < frames; ++i) {
        w.now(t += i % 3 ? 1.0 / 64 : 1.0 / 60);  // on the clock's grid and off it
        w.mouse(i % 40 < 20 ? 0 : 1, 300 + i % 7, 100);
        w.keys(nullptr, 0);
        w.call(CallKind::Frame);
        w.call(CallKind::Pause);
        w.hovers(i % 50 < 40);
        if (i == 5) {
            const RecordedKey keys[] = {{'a', 0x1E}, {0, 0x3B}};
            w.keys(keys, 2);
            w.tone(440, 2.5f);
            w.mark();
        }
    }
    w.await(t + 1);
    w.delay(0.02);
    w.call(CallKind::Beep);
    w.end(0, false);
    return w.flush();
}

}  // namespace

std::vector<std::string> seeds() {
    const std::string whole = play(true, 200);
    return {whole, play(false, 3), play(true, 0), whole.substr(0, whole.size() / 2),
            whole.substr(0, 12)};
}

}  // namespace brazzel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brazzel;
    Recording first, second;
    std::string error;
    if (!readRecording(fuzz::text(data, size), first, error)) {
        // One line that says why.
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (!readRecording(encodeRecording(first), second, error)) std::abort();
    if (second.calls.size() != first.calls.size() || second.keys.size() != first.keys.size() ||
        second.files.size() != first.files.size() || second.marks != first.marks ||
        second.status != first.status || second.endedInCall != first.endedInCall)
        std::abort();
    return 0;
}
