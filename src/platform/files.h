#pragma once
// Files in the game directory with DOS semantics: 8.3 names matched without regard to case,
// positions from 1, opening a missing file creates it empty, every failure to the trap.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/trap.h"

namespace brazzel {

enum class Access { Byte, Record };

class FileService {
   public:
    FileService(std::filesystem::path directory, Trap& trap);
    ~FileService();
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;

    void open(std::string_view name, int number, Access access, int recordLength = 128);
    int32_t length(int number);
    // Byte access: position in bytes; record access: position in records. The count is the
    // buffer's length; bytes beyond the end of the file read as zero.
    void readAt(int number, int32_t position, std::string& buffer);
    void writeAt(int number, int32_t position, std::string_view data);
    // Continues from the current position.
    void readOn(int number, std::string& buffer);
    void seek(int number, int32_t bytePosition);
    void close(int number);
    void closeAll();
    void remove(std::string_view name);
    // Fails, as on DOS, when a file of the new name exists; it is never replaced.
    void rename(std::string_view from, std::string_view to);

    bool isOpen(int number) const { return open_.count(number) != 0; }
    // The path of an existing file of that name (any case), or empty.
    std::filesystem::path find(std::string_view name) const;
    const std::filesystem::path& directory() const { return directory_; }

   private:
    struct OpenFile {
        int fd = -1;
        Access access = Access::Byte;
        int recordLength = 128;
        int64_t position = 0;  // from 0
        std::filesystem::path path;
        bool readOnly = false;  // the player may read the file but not write it
    };
    OpenFile& file(int number);
    std::filesystem::path resolve(std::string_view name);  // refused names to the trap
    int64_t offsetOf(OpenFile& f, int32_t position);

    std::filesystem::path directory_;
    Trap& trap_;
    std::map<int, OpenFile> open_;
};

// True for a plain 8.3 name without path separator, drive or "..".
bool isDosName(std::string_view name);

}  // namespace brazzel
