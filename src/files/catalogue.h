#pragma once
// brazzel.ini: the three settings and the names and target positions of the installed
// figures and landscapes, 1209 bytes at fixed positions without line breaks. This is the one
// place that knows where each field lies; every screen opens the file for its job, reads and
// writes through these calls and closes it again.
#include <cstdint>
#include <string>
#include <string_view>

#include "files/filenumbers.h"

namespace brazzel {

struct Program;
class FileService;
class Trap;

inline constexpr char kCatalogueName[] = "brazzel.ini";
inline constexpr int32_t kCatalogueLength = 1209;
inline constexpr int kMaxInstalled = 20;

// Sound on, game time " 60", comments on, no figures, no landscapes.
inline constexpr std::string_view kDefaultHeader = "1 601    ";
inline constexpr int kHeaderLength = 9;
inline constexpr int kFigureRecordLength = 15;
inline constexpr int kLandscapeRecordLength = 45;
inline constexpr int kNamePartLength = 15;
inline constexpr int kPositionPartLength = 30;
inline constexpr int kTargetPositions = 5;

// A field of the header: where it starts (from 1), how many characters it has, and what the
// error trap calls it.
struct HeaderField {
    int32_t position;
    int length;
    const char* name;
};
inline constexpr HeaderField kSoundField{1, 1, "sound"};
inline constexpr HeaderField kGameTimeField{2, 3, "game time"};
inline constexpr HeaderField kCommentsField{5, 1, "comments"};
inline constexpr HeaderField kFigureCountField{6, 2, "figure count"};
inline constexpr HeaderField kLandscapeCountField{8, 2, "landscape count"};

// Positions of the records, from 1.
constexpr int32_t figureRecordPosition(int n) {
    return 15 * n - 5;
}
constexpr int32_t landscapeRecordPosition(int n) {
    return 45 * n + 265;
}
constexpr int32_t landscapePositionsPosition(int n) {
    return 45 * n + 280;
}

// Reads a field's text as a number: blanks anywhere are ignored, blanks alone give 0, the
// value is rounded to a whole number. A value that no 16-bit integer holds is an overflow
// for the error trap, which names the file, the field and the text.
int16_t catalogueNumber(Trap& trap, std::string_view text, std::string_view field);

// The header as the installation keeps it: the 9 characters read when its screen opened.
struct CatalogueHeader {
    std::string text = std::string(kDefaultHeader);

    std::string_view field(HeaderField f) const;
    // Blanks the field and puts the digits of `value` at its start ("1 ", "10"), as the
    // removal writes a count. Putting the digits over what stood there would turn a
    // hand-typed " 5" into "65".
    void putCount(HeaderField f, int value);
};

// A count as the record loops may use it: 0 to 20 as it stands, anything else as 0, since a
// count beyond the records would send reads and writes past the end of the file.
int16_t usableCount(int16_t count);

// One coordinate of a position part: its digits, left-aligned and blank-padded to three
// characters (5 is "5  ", 126 is "126").
std::string positionField(int value);

// The whole file in memory. Every change is made here and stored in one step, so that the
// file on the disk is always one whole version of itself: as before the change or after it.
class CatalogueImage {
   public:
    // The default header and 1200 blanks: nothing installed.
    CatalogueImage();
    // A file's bytes, of whatever length: a change keeps every byte that it does not write.
    explicit CatalogueImage(std::string bytes);
    const std::string& bytes() const { return bytes_; }

    CatalogueHeader header() const;
    void setHeader(const CatalogueHeader& header);

    // A setting at its place in the header: sound and comments as "1" or "0", the game time
    // as its digits padded with blanks to three characters (45 is stored "45 ").
    void setSound(int16_t sound);
    void setComments(int16_t comments);
    void setGameTime(int16_t seconds);

    // Records n = 1..20. A record is put in as given, cut or blank-padded to its length; the
    // removal puts zero bytes into a record it vacates.
    void setFigure(int n, std::string_view name);
    void setLandscapeRecord(int n, std::string_view record);
    void setLandscape(int n, std::string_view name, std::string_view positions);

   private:
    // `text` over the bytes from `position` (from 1) on, as a write there would put it.
    void put(int32_t position, std::string_view text);
    void put(int32_t position, std::string_view text, int length);

    std::string bytes_;
};

class Catalogue {
   public:
    explicit Catalogue(Program& p);

    // Byte access as file 1; a missing file is created empty, as every open does.
    void open();
    void close();
    int32_t length();

    // The open file as an image, to change and store: all of it, whatever its length.
    CatalogueImage image();
    // Replaces the file by `image` in one step. The catalogue is closed first: a number
    // still open on the old file would go on reading what it held.
    void store(const CatalogueImage& image);

    // Writes into the open file the bytes in which `to` differs from `from`, in one write.
    void writeChanges(const CatalogueImage& from, const CatalogueImage& to);

    CatalogueHeader readHeader();
    // A header field's number as it stands, and a count field's number as usableCount
    // gives it.
    int16_t number(const CatalogueHeader& header, HeaderField f);
    int16_t count(const CatalogueHeader& header, HeaderField f);

    // A count read by itself from its two characters, as usableCount gives it.
    int16_t readCount(HeaderField f);

    // Records n = 1..20.
    std::string figureName(int n);
    std::string landscapeRecord(int n);  // name part and position part, 45 bytes
    std::string landscapeName(int n);
    std::string landscapePositions(int n);

    // X and Y of target position j (0..4) in a position part: characters 6j + 1 to 6j + 3
    // and 6j + 4 to 6j + 6. A value beyond 16 bits gives the nearest 16-bit one, for the
    // round's clamp; it never goes to the trap.
    int16_t positionX(std::string_view positions, int j);
    int16_t positionY(std::string_view positions, int j);

   private:
    std::string read(int32_t position, int length);

    FileService& files_;
    Trap& trap_;
};

}  // namespace brazzel
