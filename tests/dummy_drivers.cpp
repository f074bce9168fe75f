#include <cstdlib>

// Every test, and every program that a test starts, runs on SDL's dummy video and audio
// drivers: no window opens and no sound device is asked, however the tests are started.
// It is set here, before any test runs, rather than in ctest's ENVIRONMENT property: for tests
// discovered at test time that property kept only the first of the two variables, and without
// the audio one SDL tried ALSA, which on a machine without a sound card writes its complaints
// into the standard error that the machine tests read.
namespace {
const bool kDummyDrivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}();
}  // namespace
