#pragma once
// brazzel.hlp: lines of text in records of 100 bytes, blank-padded, no separators. The game
// knows only which records make up which section; the wording lives in the file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brazzel {

struct HelpFile {
    static constexpr int kRecordLength = 100;
    static constexpr int kRecords = 142;
    // The only length the system check accepts.
    static constexpr int32_t kLength = kRecordLength * kRecords;

    struct Section {
        char key;
        std::string_view title;
        int first, last;  // records, counted from 1, both included
    };
    // Records 139 to 142 belong to no section.
    static constexpr std::array<Section, 7> kSections{{
        {'1', "SPIEL", 1, 23},
        {'2', "INFO", 24, 26},
        {'3', "OPTIONEN", 27, 35},
        {'4', "WIE INSTALLIERT, DEINSTALLIERT MAN ?", 36, 68},
        {'5', "NAMEN, GRAFIKEN", 69, 93},
        {'6', "FEHLERMELDUNGEN", 94, 128},
        {'7', "SONSTIGES", 129, 138},
    }};

    // A record as the viewer draws it: without its trailing blanks. Records past the end of
    // a short file read as zero bytes; those count as blanks, so such a line stays empty.
    static std::string line(std::string record);
};

}  // namespace brazzel
