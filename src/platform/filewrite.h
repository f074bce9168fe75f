#pragma once
// The one way this project writes a file, used by the game, its tools and the page alike: the
// new content goes into a new file beside the old one, made exclusively and never through a
// link, is flushed to the disk, renamed over the old file, and the directory is flushed too,
// so that whenever the program ends or the power goes, the file is wholly as before or wholly
// as after. A write never leaves the file's directory: a symbolic link there is written
// through only when it leads to a regular file in that same directory.
#include <fcntl.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace brazzel {

// Every file of a game directory is opened without waiting: a named pipe in place of a file
// must not hang the program.
inline constexpr int kOpenWithoutWaiting = O_CLOEXEC | O_NONBLOCK;
// Why a name cannot be written or read as a file, in the words of the file service and of the
// writer alike.
inline constexpr char kDanglingLink[] = "a symbolic link to a file that does not exist";
inline constexpr char kNotAFile[] = "not a regular file";

// Counts one call into the file system; true (with errno set) when a test wants it to fail.
using FaultCheck = std::function<bool()>;

// Why a write failed.
struct WriteFailure {
    std::string file;      // the name of the file whose call failed, without its directory
    std::string cause;     // what the system said, or a reason of this helper's own
    int error = 0;         // errno of the failed call; 0 for a reason of the helper's own
    bool outside = false;  // the file is a link to a file outside its directory
    // The new content stands, and only the flush of the directory failed: a power cut may
    // yet bring back the old file. Writing again does no harm.
    bool written = false;
};

struct WriteOptions {
    // The temporary file is named as the file with this added, and one of that name that an
    // earlier run left behind is removed first. Empty: a fresh hidden name that no file has.
    std::string temporarySuffix;
    // Where the directory refuses the new file but the file itself may be written (a shared
    // installation), the whole content is written into the file in place and flushed.
    bool inPlace = false;
    // The mode of a new file (before the umask); a file that is replaced keeps its own.
    mode_t mode = 0644;
    FaultCheck fault;
};

// `path` holds exactly `bytes` afterwards. On failure it is as it was (unless
// failure.written), nothing is left beside it, and `failure` says why.
bool writeFile(const std::filesystem::path& path, std::string_view bytes, WriteFailure& failure,
               const WriteOptions& options = {});

// Where a write to `path` lands: `path` itself when it is no link (or not there), else the
// regular file that the link leads to, which must lie in the same directory. False with the
// reason otherwise; `exists` says whether there is a file, `mode` (when given) takes its mode.
bool writeTarget(const std::filesystem::path& path, std::filesystem::path& target, bool& exists,
                 mode_t* mode, WriteFailure& failure, const FaultCheck& fault = {});

// Puts what the open file holds on the disk (fsync), where the system has a disk; 0 or -1 with
// errno.
int flushToDisk(int fd);

// True when a file of this mode may be written by anybody: a file without any write
// permission bit is read-only for every user, the superuser too.
inline bool writableMode(mode_t mode) {
    return (mode & 0222) != 0;
}

// The one place where a change in a directory is complete (a file written, renamed, removed):
// the directory's entries are flushed to the disk where the file system allows it, and the
// watcher is told. False with the reason when the flush failed; the watcher is told anyway.
bool directoryChanged(const std::filesystem::path& directory, WriteFailure& failure,
                      const FaultCheck& fault = {});

// Told of every completed change with the directory it was made in; for a backend that keeps
// the files elsewhere too (the browser's storage). One watcher; an empty function stops it.
void watchDirectories(std::function<void(const std::filesystem::path&)> watcher);

// The text for a failure of a program that names the file it was to write: the file, and why.
std::string describe(const WriteFailure& failure);

}  // namespace brazzel
