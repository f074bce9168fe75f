/*
 * Packs named files into one uncompressed ZIP, reads such a ZIP back under strict checks, and
 * loads or replaces the files of a directory. Packing writes each file behind its local header
 * while the central directory grows in a second string, which follows with the end record. Reading
 * runs the other way, from the end record through the central directory to each local header. The
 * same name rule decides which files leave a directory and which an archive may bring in.
 */
#include "platform/web/archive.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <system_error>

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/filewrite.h"

namespace brazzel {

namespace fs = std::filesystem;

namespace {

// ZIP numbers are little-endian, so this signature stands in the file as the bytes 50 4B 03 04,
// beginning with "PK".
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr uint32_t kVersion = 20;           // 2.0: stored files, nothing newer
// The day takes the low five bits, the month starts at bit 5 and the years since 1980 at bit 9, so
// this date is 0 + 32 + 1 = 33.
constexpr uint32_t kDate1980 = 1 << 5 | 1;  // DOS date: 1 January 1980
// The leading dot makes plainName refuse such names, so a file set aside can never collide with
// one from an archive.
constexpr char kImportPrefix[] = ".import-";

// Entry n is what eight single-bit steps make of the byte n, low bit first, so that crc32 can take
// a whole byte with one lookup.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Refusing a leading dot also keeps out "." and "..", and without separators in the allowed set a
// name cannot lead out of the directory it is joined to.
bool plainName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

// The fields that the local and the central header share, from "version needed" on; `crc`
// is the file's checksum.
void appendCommon(std::string& out, const ArchiveFile& f, uint32_t crc) {
    const auto size = static_cast<uint32_t>(f.bytes.size());
    appendLE(out, kVersion, 2);
    appendLE(out, 0, 2);  // flags
    appendLE(out, 0, 2);  // stored
    appendLE(out, 0, 2);  // time
    appendLE(out, kDate1980, 2);
    appendLE(out, crc, 4);
    appendLE(out, size, 4);
    appendLE(out, size, 4);
    appendLE(out, static_cast<uint32_t>(f.name.size()), 2);
    appendLE(out, 0, 2);  // extra field
}

}  // namespace

// Starting from all ones makes leading zero bytes count; the final inversion gives 0 for empty
// input.
uint32_t crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (char b : bytes) c = kCrcTable[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Sizes and offsets go into 4-byte fields and the number of files into 2 bytes, so the list must
// stay within those. One file named "A" with 3 bytes gives 30 + 1 + 3 = 34 bytes, then a directory
// of 46 + 1 = 47 at offset 34 and the end record of 22, 103 bytes in all.
std::string zipArchive(const std::vector<ArchiveFile>& files) {
    std::string out, directory;
    for (const ArchiveFile& f : files) {
        // Has to be taken before the local header is appended, as the directory entry points at
        // that header's first byte.
        const auto offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = crc32(f.bytes);
        appendLE(out, kLocalHeader, 4);
        appendCommon(out, f, crc);
        out += f.name;
        out += f.bytes;

        appendLE(directory, kCentralHeader, 4);
        appendLE(directory, kVersion, 2);  // made by
        appendCommon(directory, f, crc);
        appendLE(directory, 0, 2);  // comment
        appendLE(directory, 0, 2);  // disk
        appendLE(directory, 0, 2);  // internal attributes
        appendLE(directory, 0, 4);  // external attributes
        appendLE(directory, offset, 4);
        directory += f.name;
    }
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    appendLE(out, kEndOfDirectory, 4);
    appendLE(out, 0, 2);
    appendLE(out, 0, 2);
    appendLE(out, static_cast<uint32_t>(files.size()), 2);
    appendLE(out, static_cast<uint32_t>(files.size()), 2);
    appendLE(out, static_cast<uint32_t>(directory.size()), 4);
    appendLE(out, directoryOffset, 4);
    appendLE(out, 0, 2);  // comment
    return out;
}

bool readZipArchive(std::string_view zip, std::vector<ArchiveFile>& files, std::string& why) {
    // Clears the list on each refusal, so a caller never sees the entries read before the bad one.
    auto fail = [&](std::string reason) {
        files.clear();
        why = std::move(reason);
        return false;
    };
    files.clear();
    if (zip.size() > kArchiveMaxBytes) return fail("the archive is too large for a game directory");
    // The end record stands last, unless a comment follows it.
    size_t end = std::string_view::npos;
    // Searches backwards from the last place where the record fits: 103 bytes start at 82, which
    // the condition lowers to 81. Below 22 bytes the loop does not run. The comment length must
    // lead exactly to the end of the archive, so a signature that merely occurs in other data is
    // not enough.
    for (size_t at = zip.size() >= kEndSize ? zip.size() - kEndSize + 1 : 0; at-- > 0;) {
        if (readLE(zip, at, 4) == kEndOfDirectory &&
            at + kEndSize + readLE(zip, at + 20, 2) == zip.size()) {
            end = at;
            break;
        }
        // The comment's length has 16 bits, so the record cannot start farther back than this.
        if (zip.size() - at > kEndSize + 0xFFFF) break;
    }
    if (end == std::string_view::npos) return fail("this is not a ZIP archive");
    const size_t count = readLE(zip, end + 10, 2);
    const size_t directorySize = readLE(zip, end + 12, 4);
    const size_t directoryOffset = readLE(zip, end + 16, 4);
    // The offset is checked first so that the subtraction cannot wrap; adding offset and size
    // instead could overflow where size_t has 32 bits.
    if (readLE(zip, end + 8, 2) != count || directoryOffset > end ||
        directorySize > end - directoryOffset)
        return fail("the archive is damaged");
    if (count > kArchiveMaxFiles) return fail("the archive holds too many files");

    std::set<std::string> names;
    size_t at = directoryOffset;
    for (size_t i = 0; i < count; ++i) {
        if (at + kCentralHeaderSize > directoryOffset + directorySize ||
            readLE(zip, at, 4) != kCentralHeader)
            return fail("the archive is damaged");
        const uint32_t flags = readLE(zip, at + 8, 2);
        const uint32_t method = readLE(zip, at + 10, 2);
        const uint32_t crc = readLE(zip, at + 16, 4);
        const size_t packed = readLE(zip, at + 20, 4);
        const size_t size = readLE(zip, at + 24, 4);
        const size_t nameLength = readLE(zip, at + 28, 2);
        const size_t skip = readLE(zip, at + 30, 2) + readLE(zip, at + 32, 2);
        const size_t local = readLE(zip, at + 42, 4);
        // The name and the fields to skip have variable lengths, so the entry is checked again
        // before the name is cut out.
        if (at + kCentralHeaderSize + nameLength + skip > directoryOffset + directorySize)
            return fail("the archive is damaged");
        std::string name(zip.substr(at + kCentralHeaderSize, nameLength));
        at += kCentralHeaderSize + nameLength + skip;

        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
            return fail("the archive holds folders (" + name + "); a game directory has none");
        if (!plainName(name)) return fail("the archive holds a file named \"" + name + "\"");
        // Names are compared in upper case, so "a.dat" and "A.DAT" count as the same file.
        if (!names.insert(upperCase(name)).second)
            return fail("the archive holds " + name + " twice");
        if (flags & 1) return fail(name + " is encrypted");
        if (method != 0 || packed != size)
            return fail(name +
                        " is compressed; this page reads the archives it makes, which "
                        "store their files as they are");
        if (size > kArchiveMaxFileBytes) return fail(name + " is too large for a game file");

        // An offset at least 30 bytes before the directory guarantees that the whole fixed header
        // can be read below.
        if (local > directoryOffset || directoryOffset - local < kLocalHeaderSize ||
            readLE(zip, local, 4) != kLocalHeader)
            return fail("the archive is damaged");
        // The lengths come from the local header, since its extra field may differ in size from
        // the one in the directory.
        const size_t data =
            local + kLocalHeaderSize + readLE(zip, local + 26, 2) + readLE(zip, local + 28, 2);
        if (data > directoryOffset || directoryOffset - data < size)
            return fail("the archive is damaged");
        std::string bytes(zip.substr(data, size));
        if (crc32(bytes) != crc) return fail(name + " is damaged (its checksum is wrong)");
        files.push_back({std::move(name), std::move(bytes)});
    }
    return true;
}

bool readDirectoryFiles(const fs::path& dir, std::vector<ArchiveFile>& files, std::string& why) {
    files.clear();
    std::error_code ec;
    // A directory that cannot be opened gives no entries and leaves the error in ec, which is
    // looked at after the loop.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        // A leftover of a write broken off (".upload-...", ".import-...") is no file of the
        // game, and an archive holding it would be refused on the way back.
        if (!entry.is_regular_file(ec) || !plainName(entry.path().filename().string())) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (!in && !in.eof()) {
            why = "cannot read " + entry.path().filename().string();
            return false;
        }
        files.push_back({entry.path().filename().string(), std::move(bytes)});
    }
    if (ec) {
        why = "cannot read the game directory: " + ec.message();
        return false;
    }
    // The iterator's order is unspecified; sorting makes the result independent of it.
    std::sort(files.begin(), files.end(),
              [](const ArchiveFile& a, const ArchiveFile& b) { return a.name < b.name; });
    return true;
}

bool replaceDirectoryFiles(const fs::path& dir, const std::vector<ArchiveFile>& files,
                           std::string& why) {
    std::error_code ec;
    std::vector<fs::path> old;
    std::set<std::string> taken;
    // The entries are listed completely before the first rename, because it is unspecified whether
    // an iterator sees changes made while it runs. Folders and leftovers of an earlier import are
    // listed too, so they are replaced like the rest.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        old.push_back(entry.path());
        taken.insert(entry.path().filename().string());
    }
    if (ec) {
        why = "cannot read the game directory: " + ec.message();
        return false;
    }
    // The old files go aside under names that no game file can have, the new ones are written
    // whole under their own names, and only then the old ones are deleted; any failure
    // before that puts the old ones back, so the directory is never half replaced.
    std::vector<std::pair<fs::path, fs::path>> aside;
    std::vector<fs::path> written;
    WriteFailure failure;
    // New files are removed first to free their names for the old ones, then the renames are
    // undone in reverse. Errors are ignored so that one failing step does not keep the others from
    // running. The reason is already a finished string, so directoryChanged may reuse failure.
    auto restore = [&](const std::string& reason) {
        std::error_code ignored;
        for (const fs::path& p : written) fs::remove(p, ignored);
        for (auto it = aside.rbegin(); it != aside.rend(); ++it)
            fs::rename(it->second, it->first, ignored);
        directoryChanged(dir, failure);
        why = reason;
        return false;
    };
    size_t next = 0;
    for (const fs::path& p : old) {
        std::string name;
        // The counter runs on across files and skips names already present: with ".import-0" left
        // over, the first entry moves to ".import-1".
        do name = kImportPrefix + std::to_string(next++);
        while (taken.count(name));
        const fs::path to = dir / name;
        fs::rename(p, to, ec);
        if (ec) return restore("cannot set " + p.filename().string() + " aside: " + ec.message());
        // Recorded only after the rename succeeded, so restore moves back just what was moved.
        aside.emplace_back(p, to);
    }
    for (const ArchiveFile& f : files) {
        if (!writeFile(dir / f.name, f.bytes, failure))
            return restore("cannot write " + f.name + ": " + describe(failure));
        written.push_back(dir / f.name);
    }
    // The old entries are given up here, so restore must not be called from this line on.
    // remove_all is needed because an entry may be a folder with contents.
    for (const auto& [from, to] : aside) fs::remove_all(to, ec);
    if (!directoryChanged(dir, failure)) {
        why = "cannot write the game directory: " + describe(failure);
        return false;
    }
    return true;
}

}  // namespace brazzel
