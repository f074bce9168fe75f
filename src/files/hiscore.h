#pragma once
// brazzel.dat, the ten best results: ten records of 21 bytes, best first, no header. A record
// is the name padded with blanks to 15 characters and the score text "ddd.dd"; since every
// score text has that form, comparing two of them byte by byte orders them as their numbers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The table in memory: read whole from the file (records of 21 bytes numbered from 1),
// changed, and stored in one step, so that the file is always one whole table.
class HiscoreTable {
   public:
    explicit HiscoreTable(Program& p);
    // Reads the file and closes all files, as the table screen does when it is done with
    // them. A file of any other length than ten records (a missing one included) reads as
    // ten default records, which replace it when they are stored; the old content is lost.
    void load();
    // Whether the file held ten records.
    bool whole() const { return whole_; }
    // Row k = 1..10.
    const std::string& record(int k) const { return records_[static_cast<size_t>(k - 1)]; }
    // A new record at row k: the rows from k on move down one, and the last one drops.
    void insert(int k, std::string record);
    // Replaces the file by the ten records in one step.
    void store();

    static std::string_view scoreOf(std::string_view record) {
        return record.substr(kHiscoreNameLength, kScoreTextLength);
    }

   private:
    FileService& files_;
    std::vector<std::string> records_;
    bool whole_ = false;
};

}  // namespace brazzel
