// The help viewer on any brazzel.hlp: the script opens every section of the contents page in
// turn and leaves with ESC.
#include "help/help.h"

#include "files/delivered.h"
#include "files/helpfile.h"
#include "fuzz.h"

namespace brazzel::fuzz {

namespace {

// A line of text for every record, as the delivered file has them.
std::string helpText(int records) {
    std::string file;
    for (int r = 1; r <= records; ++r) {
        std::string line = "ZEILE " + std::to_string(r) + ": SCHIESSEN, TREFFEN, PUNKTE!?";
        line.resize(HelpFile::kRecordLength, ' ');
        file += line;
    }
    return file;
}

std::string script() {
    std::string s;
    for (const HelpFile::Section& section : HelpFile::kSections)
        s += std::string("wait 0.1\nkey ") + section.key + "\nwait 0.1\nkey ESC\n";
    return s + "wait 0.1\nkey ESC\n";
}

}  // namespace

std::vector<std::string> seeds() {
    std::string binary;
    for (int i = 0; i < 600; ++i) binary += static_cast<char>(i * 37 % 256);
    return {
        helpText(HelpFile::kRecords),         helpText(30), helpText(HelpFile::kRecords) + "x",
        std::string(HelpFile::kLength, '\0'), binary,       "#",
    };
}

}  // namespace brazzel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brazzel;
    static const std::string script = fuzz::script();
    fuzz::clearWorkDir();
    fuzz::writeFile(std::string(kHelpText.name), fuzz::text(data, size));
    fuzz::Game game(script);
    game.play(showHelp);
    return 0;
}
