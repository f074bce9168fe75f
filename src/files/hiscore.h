#pragma once
// brazzel.dat, the ten best results: ten records of 21 bytes, best first, no header. A record
// is the name padded with blanks to 15 characters and the score text "ddd.dd"; since every
// score text has that form, comparing two of them byte by byte orders them as their numbers.
#include <cstdint>
#include <string>
#include <string_view>

#include "files/filenumbers.h"

namespace brazzel {

struct Program;
class FileService;

inline constexpr char kHiscoreName[] = "brazzel.dat";
inline constexpr int kHiscoreRows = 10;
inline constexpr int kHiscoreNameLength = 15;
inline constexpr int kScoreTextLength = 6;
inline constexpr int kHiscoreRecordLength = kHiscoreNameLength + kScoreTextLength;
inline constexpr int32_t kHiscoreLength = kHiscoreRows * kHiscoreRecordLength;
inline constexpr std::string_view kDefaultHiscoreRecord = "NIEMAND        000.00";
static_assert(kDefaultHiscoreRecord.size() == kHiscoreRecordLength);

// The file, opened as records of 21 bytes numbered from 1.
class HiscoreTable {
   public:
    explicit HiscoreTable(Program& p);
    // A file of any other length than ten records (a missing one included) is replaced by
    // ten default records; the old content is lost.
    void open();
    std::string read(int k);
    void write(int k, std::string_view record);
    // Closes all files, as the table screen does when it is done with them.
    void closeAll();

    static std::string_view scoreOf(std::string_view record) {
        return record.substr(kHiscoreNameLength, kScoreTextLength);
    }

   private:
    FileService& files_;
};

}  // namespace brazzel
