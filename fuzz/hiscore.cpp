// The hiscore screen on any brazzel.dat: the table it shows, and the entry of a new result
// whose name the script types. The first byte of the input is the round's hits and the next
// two its game time (little-endian, as a hand-edited catalogue may give any); the rest is
// the file.
#include "round/hiscore.h"

#include <cstdlib>

#include "files/hiscore.h"
#include "fuzz.h"

namespace brazzel::fuzz {

namespace {

constexpr size_t kParameterBytes = 3;

std::string withRound(uint8_t hits, int16_t gameTime, std::string table) {
    std::string s{static_cast<char>(hits), static_cast<char>(gameTime & 0xFF),
                  static_cast<char>(gameTime >> 8 & 0xFF)};
    return s + table;
}

std::string table(const std::vector<std::string>& scores) {
    std::string t;
    for (size_t k = 0; k < kHiscoreRows; ++k) {
        std::string name = "SPIELER" + std::to_string(k);
        name.resize(kHiscoreNameLength, ' ');
        t += name + (k < scores.size() ? scores[k] : "000.00");
    }
    return t;
}

}  // namespace

std::vector<std::string> seeds() {
    std::string defaults;
    for (int k = 0; k < kHiscoreRows; ++k) defaults += kDefaultHiscoreRecord;
    const std::string sorted =
        table({"120.00", "099.50", "080.00", "045.25", "030.00", "012.00", "010.00", "005.00"});
    return {
        withRound(10, 60, ""),
        withRound(10, 60, defaults),
        withRound(0, 60, defaults),
        withRound(90, 60, sorted),
        withRound(1, 60, sorted),
        withRound(255, 30, sorted),
        withRound(40, 0, sorted),
        withRound(40, -30, sorted),
        withRound(20, 60, table({"abc.de", "999.99", "-01.00", "   .  "})),
        withRound(20, 60, sorted.substr(0, 100)),
        withRound(20, 60, sorted + "x"),
    };
}

}  // namespace brazzel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brazzel;
    if (size < fuzz::kParameterBytes) return 0;
    fuzz::clearWorkDir();
    fuzz::writeFile(kHiscoreName,
                    fuzz::text(data + fuzz::kParameterBytes, size - fuzz::kParameterBytes));
    fuzz::Game game("wait 0.5\ntype KATZE\nkey ENTER\nwait 0.5\nkey x");
    Program& p = game.program();
    p.game.hits = data[0];
    p.settings.gameTime = static_cast<int16_t>(data[1] | data[2] << 8);
    game.play(showHiscore);
    // Whatever it found, the table is ten records afterwards.
    if (fuzz::readFile(kHiscoreName).size() != static_cast<size_t>(kHiscoreLength)) std::abort();
    return 0;
}
