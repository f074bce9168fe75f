#pragma once
// The game directory as one ZIP file, so that a player can keep it or move it to another
// browser: every file stored as it is, without compression, which every unpacker reads.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brazzel {

struct ArchiveFile {
    std::string name;
    std::string bytes;
    bool operator==(const ArchiveFile&) const = default;
};

// What an archive may hold: a game directory has some sixty files of at most a few hundred
// kilobytes, and nothing larger can be one.
inline constexpr size_t kArchiveMaxFiles = 256;
inline constexpr size_t kArchiveMaxFileBytes = 4 * 1024 * 1024;
inline constexpr size_t kArchiveMaxBytes = 64 * 1024 * 1024;

uint32_t crc32(std::string_view bytes);

// The files as a ZIP archive, in the order given, dated 1 January 1980.
std::string zipArchive(const std::vector<ArchiveFile>& files);

// The files of a ZIP archive that zipArchive could have made: stored entries of plain file
// names (letters, digits, '.', '_', '-', no folder, not starting with '.'), each name once in
// any case, within the limits above, every checksum right. False with the reason otherwise.
bool readZipArchive(std::string_view zip, std::vector<ArchiveFile>& files, std::string& why);

// The regular files directly in `dir` with names that readZipArchive takes, sorted by name.
// False with the reason when one cannot be read.
bool readDirectoryFiles(const std::filesystem::path& dir, std::vector<ArchiveFile>& files,
                        std::string& why);

// `dir` holds exactly `files` afterwards: the old files are set aside under names that no game
// file can have, the new ones written, and the old ones deleted only when all of them stand;
// a failure puts the old ones back, so the directory is as it was.
bool replaceDirectoryFiles(const std::filesystem::path& dir, const std::vector<ArchiveFile>& files,
                           std::string& why);

}  // namespace brazzel
