/*
 * Turns the fixed positions of the catalogue into byte reads, numbers and changes. Reading goes
 * through the file that open() has opened: read() fetches a field or record, and counts and
 * settings pass through catalogueNumber, which hands an overflow to the trap. Changes go into a
 * CatalogueImage through its put() calls, and the result reaches the disk by store(), which
 * replaces the file, or by writeChanges(), which patches the open one. Since store() closes the
 * catalogue, open() must come again before another read.
 */
#include "files/catalogue.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "program/program.h"

namespace brazzel {

namespace {

// The largest game time the three-character field holds.
constexpr int16_t kMaxGameTime = 999;

constexpr int32_t kFirstRecordPosition = kHeaderLength + 1;
constexpr int kRecordBytes =
    kMaxInstalled * kFigureRecordLength + kMaxInstalled * kLandscapeRecordLength;
constexpr int kPositionDigits = 3;

// 9 header bytes, 20 figures of 15 and 20 landscapes of 45 make 9 + 300 + 900 = 1209. These checks
// stop the build when a length changes but a position formula does not.
static_assert(kHeaderLength + kRecordBytes == kCatalogueLength);
static_assert(figureRecordPosition(1) == kFirstRecordPosition);
static_assert(landscapeRecordPosition(1) == figureRecordPosition(kMaxInstalled + 1));
static_assert(landscapeRecordPosition(kMaxInstalled) + kLandscapeRecordLength - 1 ==
              kCatalogueLength);
static_assert(landscapePositionsPosition(1) == landscapeRecordPosition(1) + kNamePartLength);

// Gives exactly `length` characters, which keeps a write from spilling into the next field.
std::string fitted(std::string_view text, int length) {
    std::string out(text.substr(0, static_cast<size_t>(length)));
    out.resize(static_cast<size_t>(length), ' ');
    return out;
}

// A coordinate is only ever clamped into the playfield, so one that no 16-bit integer holds
// ("1E5") is simply as far out as 16 bits go, not an overflow.
int16_t coordinate(std::string_view text) {
    // NaN and the range are dealt with before the cast, because converting a double that int16_t
    // cannot hold is undefined.
    const double value = std::nearbyint(textToNumber(text));
    if (std::isnan(value)) return 0;
    return static_cast<int16_t>(std::clamp<double>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

int16_t catalogueNumber(Trap& trap, std::string_view text, std::string_view field) {
    double value = std::nearbyint(textToNumber(text));
    // The negated test catches NaN too, which fails both comparisons. `value` does not change in
    // the loop, so a raise that returned would be followed by another, and a bad value never
    // reaches the cast.
    while (!(value >= INT16_MIN && value <= INT16_MAX)) {
        trap.raise("Overflow (" + std::string(kCatalogueName) + ", " + std::string(field) +
                   "): \"" + std::string(text) + "\" is beyond the 16-bit integers");
    }
    return static_cast<int16_t>(value);
}

// The view points into `text`, so it must not outlive the header or a change to it.
std::string_view CatalogueHeader::field(HeaderField f) const {
    return std::string_view(text).substr(static_cast<size_t>(f.position - 1),
                                         static_cast<size_t>(f.length));
}

void CatalogueHeader::putCount(HeaderField f, int value) {
    std::string digits = decimal(value);
    text.replace(static_cast<size_t>(f.position - 1), static_cast<size_t>(f.length),
                 fitted(digits, f.length));
}

// A count of 21 becomes 0, not 20: it is discarded, not clamped.
int16_t usableCount(int16_t count) {
    return count >= 0 && count <= kMaxInstalled ? count : 0;
}

std::string positionField(int value) {
    return fitted(decimal(value), kPositionDigits);
}

CatalogueImage::CatalogueImage()
    : bytes_(std::string(kDefaultHeader) + std::string(kRecordBytes, ' ')) {}

CatalogueImage::CatalogueImage(std::string bytes) : bytes_(std::move(bytes)) {}

// Positions count from 1, string indexes from 0.
void CatalogueImage::put(int32_t position, std::string_view text) {
    const size_t at = static_cast<size_t>(position - 1);
    // Beyond the end the file grows, as a write there makes it; a gap reads as zero bytes.
    if (bytes_.size() < at + text.size()) bytes_.resize(at + text.size(), '\0');
    // Replacing as many bytes as `text` has leaves everything behind it in place.
    bytes_.replace(at, text.size(), text);
}

void CatalogueImage::put(int32_t position, std::string_view text, int length) {
    put(position, fitted(text, length));
}

CatalogueHeader CatalogueImage::header() const {
    return {bytes_.substr(0, kHeaderLength)};
}

void CatalogueImage::setHeader(const CatalogueHeader& header) {
    put(1, header.text, kHeaderLength);
}

// Written without padding or cutting, so the value must be a single digit: a second one would land
// on the game time.
void CatalogueImage::setSound(int16_t sound) {
    put(kSoundField.position, decimal(sound));
}

void CatalogueImage::setComments(int16_t comments) {
    put(kCommentsField.position, decimal(comments));
}

void CatalogueImage::setGameTime(int16_t seconds) {
    // Only a hand-edited catalogue brings a time of four digits into memory; written back
    // whole, its last digit would land on the comments byte. The field holds 999 at most.
    put(kGameTimeField.position, decimal(std::min<int16_t>(seconds, kMaxGameTime)),
        kGameTimeField.length);
}

// `n` is not checked here; 21 would give position 310, the first landscape record.
void CatalogueImage::setFigure(int n, std::string_view name) {
    put(figureRecordPosition(n), name, kFigureRecordLength);
}

void CatalogueImage::setLandscapeRecord(int n, std::string_view record) {
    put(landscapeRecordPosition(n), record, kLandscapeRecordLength);
}

// For n = 2 the name goes to 355 and the positions to 370, which together fill the 45 bytes.
void CatalogueImage::setLandscape(int n, std::string_view name, std::string_view positions) {
    put(landscapeRecordPosition(n), name, kNamePartLength);
    put(landscapePositionsPosition(n), positions, kPositionPartLength);
}

Catalogue::Catalogue(Program& p) : files_(p.files), trap_(p.machine.trap()) {}

void Catalogue::open() {
    files_.open(kCatalogueName, kCatalogueFile, Access::Byte);
}

void Catalogue::close() {
    files_.close(kCatalogueFile);
}

int32_t Catalogue::length() {
    return files_.length(kCatalogueFile);
}

// An empty file gives an empty image, not the default header.
CatalogueImage Catalogue::image() {
    const int32_t bytes = length();
    return CatalogueImage(bytes > 0 ? read(1, bytes) : std::string());
}

void Catalogue::store(const CatalogueImage& image) {
    close();
    files_.replace(kCatalogueName, image.bytes());
}

std::string Catalogue::read(int32_t position, int length) {
    std::string buffer(static_cast<size_t>(length), '\0');
    files_.readAt(kCatalogueFile, position, buffer);
    return buffer;
}

// `from` must match what the open file holds, since bytes equal in both images are skipped at
// either end. Going from "60 " to "65 " in the game time writes one byte, at position 3. Where
// `to` is longer, the end is not trimmed and the added bytes are written.
void Catalogue::writeChanges(const CatalogueImage& from, const CatalogueImage& to) {
    const std::string& a = from.bytes();
    const std::string& b = to.bytes();
    size_t first = 0, end = b.size();
    while (first < end && first < a.size() && a[first] == b[first]) ++first;
    while (end > first && end <= a.size() && a[end - 1] == b[end - 1]) --end;
    // Equal images cause no write at all.
    if (first < end)
        files_.writeAt(kCatalogueFile, static_cast<int32_t>(first + 1),
                       b.substr(first, end - first));
}

CatalogueHeader Catalogue::readHeader() {
    return {read(1, kHeaderLength)};
}

int16_t Catalogue::number(const CatalogueHeader& header, HeaderField f) {
    return catalogueNumber(trap_, header.field(f), f.name);
}

int16_t Catalogue::count(const CatalogueHeader& header, HeaderField f) {
    return usableCount(number(header, f));
}

// The temporary string from read() lives until the call is finished, so passing it as a view is
// fine.
int16_t Catalogue::readCount(HeaderField f) {
    return usableCount(catalogueNumber(trap_, read(f.position, f.length), f.name));
}

// The padding is still on the name.
std::string Catalogue::figureName(int n) {
    return read(figureRecordPosition(n), kFigureRecordLength);
}

std::string Catalogue::landscapeRecord(int n) {
    return read(landscapeRecordPosition(n), kLandscapeRecordLength);
}

std::string Catalogue::landscapeName(int n) {
    return read(landscapeRecordPosition(n), kNamePartLength);
}

std::string Catalogue::landscapePositions(int n) {
    return read(landscapePositionsPosition(n), kPositionPartLength);
}

// Expects the 30-byte position part, not the whole record. For j = 4, X starts at index 24 and Y
// at 27, which ends at the last byte.
int16_t Catalogue::positionX(std::string_view positions, int j) {
    return coordinate(positions.substr(static_cast<size_t>(6 * j), kPositionDigits));
}

int16_t Catalogue::positionY(std::string_view positions, int j) {
    return coordinate(
        positions.substr(static_cast<size_t>(6 * j + kPositionDigits), kPositionDigits));
}

}  // namespace brazzel
