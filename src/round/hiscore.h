#pragma once
// The ten best results in brazzel.dat: main-menu choice 5, and the end of every round that
// was not broken off.
#include <cstdint>
#include <string>
#include <string_view>

namespace brazzel {

struct Program;
class FileService;

// brazzel.dat: ten records of 21 bytes, best first, no header. A record is the name padded
// with blanks to 15 characters and the score text "ddd.dd"; since every score text has that
// form, comparing two of them byte by byte orders them as their numbers.
inline constexpr char kHiscoreName[] = "brazzel.dat";
inline constexpr int kHiscoreFile = 1;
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

// Points per minute of `hits` in a round of `gameTime` seconds, in single precision. A game
// time that is not positive (a catalogue without a valid one) scores 0.
float pointsPerMinute(float hits, int gameTime);
// The score as "ddd.dd", hundredths rounded half to even; a score too large for the text
// is written "999.99".
std::string scoreText(float score);

// Scores the round's hits, enters a result that beats an entry under a typed name, shows the
// table and waits for a key.
void showHiscore(Program& p);

}  // namespace brazzel
