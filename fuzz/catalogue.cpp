// The catalogue as the game reads it at start and before a round: any brazzel.ini beside the
// delivered files and twenty valid figures and landscapes, then the system check and the
// round's set-up. The script presses a key now and then, which goes on past every warning.
#include "files/catalogue.h"

#include <cstdlib>
#include <map>

#include "files/delivered.h"
#include "files/helpfile.h"
#include "files/pictures.h"
#include "fuzz.h"
#include "round/procedures.h"
#include "shell/screens.h"

namespace brazzel::fuzz {

namespace {

std::string header(std::string_view text) {
    std::string h(text);
    h.resize(kHeaderLength, ' ');
    return h;
}

// A catalogue with the header given, `figures` named figures and `landscapes` landscapes
// with the position part given.
std::string catalogue(std::string_view head, int figures, int landscapes,
                      std::string_view positions = "100200200250300300400200500250") {
    std::string c = header(head);
    for (int n = 1; n <= kMaxInstalled; ++n) {
        std::string name = n <= figures ? "FIGUR" + std::to_string(n) : "";
        name.resize(kFigureRecordLength, ' ');
        c += name;
    }
    for (int n = 1; n <= kMaxInstalled; ++n) {
        std::string record = n <= landscapes ? "LAND" + std::to_string(n) : "";
        record.resize(kNamePartLength, ' ');
        record += n <= landscapes ? std::string(positions) : "";
        record.resize(kLandscapeRecordLength, ' ');
        c += record;
    }
    return c;
}

// The delivered files and the installed pictures, small so that a run stays quick.
std::map<std::string, std::string> fixtures() {
    std::map<std::string, std::string> f{
        {std::string(kFontSheet.name), fontSheet()},
        {std::string(kLogoSheet.name), plainBitmap(3, 2, 12)},
        {std::string(kCrosshairSheet.name), plainBitmap(9, 4, 15)},
        {std::string(kAlarmSheet.name), plainBitmap(5, 3, 9)},
        {std::string(kHelpText.name), std::string(HelpFile::kLength, ' ')},
    };
    for (int n = 1; n <= kMaxInstalled; ++n) {
        f[figureFileName(n)] = plainBitmap(4, 6, static_cast<uint8_t>(n % 15 + 1));
        f[landscapeFileName(n, kBeforePicture)] = plainBitmap(6, 3, 14);
        f[landscapeFileName(n, kAfterPicture)] = plainBitmap(6, 3, 1);
    }
    return f;
}

// The same input draws the same opponents and landscape; different inputs draw others.
uint32_t seedOf(std::string_view input) {
    uint32_t h = 2166136261u;
    for (char c : input) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h % 1000 + 1;
}

}  // namespace

std::vector<std::string> seeds() {
    const std::string full = catalogue("1 601 3 2", 3, 2);
    return {
        "",
        catalogue("1 601", 0, 0),
        full,
        catalogue("0 450 20 20", 20, 20),
        catalogue("1 99920 1", 20, 1, "5  69 580289  0  0 999999-5 -5 "),
        catalogue("1 601 99 2", 3, 2),
        catalogue("1 601-5 -5", 3, 2),
        catalogue("1 601ab 2", 3, 2),
        catalogue("1 6012 0 2", 3, 2),
        catalogue("1 601 3 2", 3, 2, "1E5 1E5 1E5 1E5 1E5 1E5 1E5 1E5 "),
        catalogue("1 601 3 2", 3, 2, "9E9 12 3.5 -0  .  ,  1D2 &H7F  "),
        catalogue("x\xff\x00\x80\x01 3 2", 3, 2),
        header("1 601 3 2"),
        full.substr(0, kCatalogueLength - 1),
        full + " ",
    };
}

}  // namespace brazzel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brazzel;
    static const std::map<std::string, std::string> fixtures = [] {
        auto f = fuzz::fixtures();
        for (const auto& [name, bytes] : f) fuzz::writeFile(name, bytes);
        return f;
    }();
    static const std::string script = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "wait 0.25\nkey x\n";
        return s;
    }();
    const std::string_view input = fuzz::text(data, size);
    fuzz::writeFile(kCatalogueName, input);
    fuzz::Game game(script, fuzz::seedOf(input), 5);
    game.play([](Program& p) {
        systemCheck(p);
        initRound(p);
    });
    // Reading the catalogue never changes another file.
    for (const auto& [name, bytes] : fixtures)
        if (std::filesystem::file_size(fuzz::workDir() / name) != bytes.size()) std::abort();
    return 0;
}
