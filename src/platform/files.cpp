/*
 * Carries out the game's numbered file operations in one directory with POSIX calls, matching
 * names without regard to case. An operation that fails reports to the trap inside a loop, so that
 * when raise() returns the work is tried again from a fresh look at the directory or the open
 * file. Open numbers lead to descriptors in open_, each with its own position, its reason for
 * refusing writes and a mark for data not yet flushed. Closing flushes marked files first. System
 * calls made here are preceded by faultDue(), which can make them appear to fail.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ascii.h"
#include "platform/filewrite.h"

namespace brazzel {

namespace fs = std::filesystem;

namespace {

constexpr char kOutside[] = " is a link to a file outside the game directory";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr char kAccessError[] = "Path/File access error";

std::string reason(const char* what, std::string_view name, const std::string& cause) {
    return std::string(what) + " (" + std::string(name) + "): " + cause;
}

// Reads errno at the moment it is called, so nothing that may change errno should come between the
// failed call and this.
std::string reason(const char* what, std::string_view name) {
    return reason(what, name, std::strerror(errno));
}

// The refusals that still let the player read the file.
bool isRefusal(int error) {
    return error == EACCES || error == EROFS || error == EPERM;
}

// Only a full disk has a message of its own; any other error counts as a device error.
const char* writeFailure(int error) {
    return error == ENOSPC ? "Disk full" : "Device I/O error";
}

// Names the file whose call failed, the link or the temporary file as well as the file.
std::string callFailure(const char* what, const WriteFailure& failure) {
    return reason(what, failure.file, failure.cause);
}

}  // namespace

// Accepts a base of 1 to 8 characters and an extension of up to 3. "A.B.C" fails because its
// extension would be "B.C", ".BMP" because its base is empty, while "NAME." passes. Separators are
// refused, so a name cannot lead out of the directory.
bool isDosName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (ext.find('.') != std::string_view::npos) return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        // The unsigned value keeps letters above 0x7F from counting as control characters. A zero
        // byte is caught by the first test; strchr would otherwise match it with the end of its
        // list.
        if (u < 0x21 || std::strchr("/\\:*?\"<>|+=;,[]", c)) return false;
    }
    return true;
}

FileService::FileService(fs::path directory, Trap& trap)
    : directory_(std::move(directory)), trap_(trap) {}

// Closes without the flush that release() does, because a failed flush would raise the trap from a
// destructor. Callers that need their data on the disk close the files first.
FileService::~FileService() {
    for (auto& [number, f] : open_) ::close(f.fd);
}

// Returns the entry as the directory spells it. An empty path means "not there" only while error
// is clear; with error set the answer is unknown. If two entries differ only in case, the first
// one listed wins.
fs::path findAnyCase(const fs::path& directory, std::string_view name, std::error_code& error) {
    error.clear();
    const std::string wanted = upperCase(name);
    fs::directory_iterator it(directory, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (upperCase(it->path().filename().string()) == wanted) return it->path();
    }
    return {};
}

// The watcher hears of a name once per call, before the loop, however often the listing is
// retried.
fs::path FileService::find(std::string_view name) {
    if (watcher_) watcher_(name);
    for (;;) {
        std::error_code error;
        fs::path path;
        if (faultDue(true))
            error.assign(errno, std::generic_category());
        else
            path = findAnyCase(directory_, name, error);
        if (!error) return path;
        // Whether the file is there is not known: taken as missing, it would be made anew.
        trap_.raise(
            reason(kAccessError, name, "the game directory cannot be listed: " + error.message()));
    }
}

void FileService::requireDosName(std::string_view name) {
    while (!isDosName(name)) trap_.raise("Bad file name: " + std::string(name));
}

fs::path FileService::existing(std::string_view name) {
    for (;;) {
        requireDosName(name);
        fs::path path = find(name);
        if (!path.empty()) return path;
        trap_.raise("File not found: " + std::string(name));
    }
}

// A file that exists keeps its spelling on the disk; a missing one gets a path in the caller's
// spelling, ready to be created.
fs::path FileService::resolve(std::string_view name) {
    requireDosName(name);
    fs::path path = find(name);
    return path.empty() ? directory_ / std::string(name) : path;
}

FileService::OpenFile& FileService::file(int number) {
    for (;;) {
        auto it = open_.find(number);
        if (it != open_.end()) return it->second;
        trap_.raise("Bad file number: " + std::to_string(number));
    }
}

void FileService::open(std::string_view name, int number, Access access, int recordLength) {
    while (number < 1 || number > 255) trap_.raise("Bad file number: " + std::to_string(number));
    while (open_.count(number)) trap_.raise("File already open: " + std::to_string(number));
    while (recordLength < 1 || recordLength > 32767)
        trap_.raise("Bad record length: " + std::to_string(recordLength));
    for (;;) {
        const fs::path path = resolve(name);
        std::string refusal, why;
        const int fd = tryOpen(name, path, refusal, why);
        if (fd >= 0) {
            // A refusal does not stop the open: reads work as usual, and writeAt() raises the
            // stored text when a write is tried.
            open_[number] = OpenFile{fd, access, recordLength, 0, path, refusal};
            return;
        }
        trap_.raise(reason(kAccessError, name, why));
    }
}

// Returns a descriptor, or -1 with the cause in why. A descriptor together with a non-empty
// refusal means that the file may only be read. The steps hand errno on to one another: each test
// below looks at the error of the latest failed open, so no other call may slip in between.
int FileService::tryOpen(std::string_view name, const fs::path& path, std::string& refusal,
                         std::string& why) {
    // Never through a link at first: a link's file may lie outside the game directory.
    fs::path target = path;
    int fd = faultDue() ? -1 : ::open(path.c_str(), O_RDWR | O_NOFOLLOW | kOpenWithoutWaiting);
    // ELOOP is how O_NOFOLLOW reports that the last part of the path is a symbolic link. The file
    // it leads to is then opened with O_NOFOLLOW too, so that a link put in its place meanwhile is
    // not followed.
    if (fd < 0 && errno == ELOOP) {
        bool exists = false;
        WriteFailure failure;
        if (!writeTarget(path, target, exists, nullptr, failure, faults())) {
            if (!failure.outside) {
                why = failure.cause;
                return -1;
            }
            // Read where it leads, as always; written never.
            refusal = std::string(name) + kOutside;
            fd = faultDue() ? -1 : ::open(path.c_str(), O_RDONLY | kOpenWithoutWaiting);
        } else {
            fd =
                faultDue() ? -1 : ::open(target.c_str(), O_RDWR | O_NOFOLLOW | kOpenWithoutWaiting);
        }
    }
    // An empty refusal is required so that a link leading outside never causes a file to be made.
    if (fd < 0 && errno == ENOENT && refusal.empty()) {
        // Made only where no entry of that name is: with O_EXCL the open never follows a
        // symbolic link, so a link that points nowhere makes no file where it points.
        fd = faultDue()
                 ? -1
                 : ::open(path.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenWithoutWaiting, 0644);
        // No file could be opened, yet the name is taken, as it is by a link whose file is
        // missing.
        if (fd < 0 && errno == EEXIST) {
            why = kDanglingLink;
            return -1;
        }
        if (fd >= 0) changed();
    }
    if (fd < 0 && isRefusal(errno)) {
        // A file the player may read but not write (a shared installation, a read-only
        // medium) still serves every screen that only reads it; a write to it fails.
        const int error = errno;
        refusal = reason(kAccessError, name, std::strerror(error));
        fd = faultDue() ? -1 : ::open(target.c_str(), O_RDONLY | kOpenWithoutWaiting);
        // If reading is refused as well, the cause reported is the first error, not that of the
        // second attempt.
        if (fd < 0) errno = error;
    }
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    mode_t mode = 0;
    // The check is made on the open descriptor and not on the path, so it concerns the very file
    // that will be used, even if the directory entry changes meanwhile.
    why = regularFile(fd, &mode);
    if (!why.empty()) {
        ::close(fd);
        return -1;
    }
    // The superuser may write any file; the game does not write one that nobody may.
    if (refusal.empty() && !writableMode(mode))
        refusal = reason(kAccessError, name, std::strerror(EACCES));
    return fd;
}

// Gives an empty string for a regular file and otherwise the reason to refuse it. The mode is
// filled in whenever fstat succeeds, also for a directory.
std::string FileService::regularFile(int fd, mode_t* mode) {
    struct stat st {};
    if (faultDue() || ::fstat(fd, &st) != 0) return std::strerror(errno);
    if (mode) *mode = st.st_mode;
    if (S_ISREG(st.st_mode)) return {};
    return S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : kNotAFile;
}

// Sizes beyond 2147483647 bytes are reported as that number, since the result has 32 bits.
int32_t FileService::length(int number) {
    for (;;) {
        OpenFile& f = file(number);
        struct stat st {};
        if (!faultDue() && ::fstat(f.fd, &st) == 0)
            return static_cast<int32_t>(std::min<off_t>(st.st_size, INT32_MAX));
        trap_.raise(reason("Device I/O error", f.path.filename().string()));
    }
}

int64_t FileService::offsetOf(OpenFile& f, int32_t position) {
    while (position < 1) trap_.raise("Bad record number: " + std::to_string(position));
    // Positions count from 1. With records of 128 bytes position 3 is offset 256; otherwise it is
    // offset 2. The product is formed in 64 bits because a high record number times its length
    // exceeds 32.
    return f.access == Access::Record ? int64_t(position - 1) * f.recordLength : position - 1;
}

// Only sets the position; readOn() moves it on after success, so a retry there reads from the same
// place.
void FileService::readAt(int number, int32_t position, std::string& buffer) {
    OpenFile& f = file(number);
    f.position = offsetOf(f, position);
    readOn(number, buffer);
}

// The buffer's size says how many bytes are wanted. A buffer shorter than the record is allowed,
// but one that is longer raises the trap.
void FileService::readOn(int number, std::string& buffer) {
    for (;;) {
        // Looked up again on each pass, so that no reference is kept across a raise.
        OpenFile& f = file(number);
        while (f.access == Access::Record && static_cast<int>(buffer.size()) > f.recordLength)
            trap_.raise("Field overflow");
        // Cleared on each pass, so that bytes from a failed attempt do not survive and what lies
        // behind the end of the file reads as zero.
        std::fill(buffer.begin(), buffer.end(), '\0');
        size_t done = 0;
        bool failed = false;
        while (done < buffer.size()) {
            ssize_t n = faultDue()
                            ? -1
                            : ::pread(f.fd, buffer.data() + done, buffer.size() - done,
                                      static_cast<off_t>(f.position + static_cast<int64_t>(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;  // the end of the file: the rest reads as zero bytes
            done += static_cast<size_t>(n);
        }
        if (!failed) {
            // A record read moves on by the full record, whatever the buffer's size: 20 bytes from
            // a record of 128 advance 128. The position also moves when the file ended early.
            f.position +=
                f.access == Access::Record ? f.recordLength : static_cast<int64_t>(buffer.size());
            return;
        }
        trap_.raise(reason("Device I/O error", f.path.filename().string()));
    }
}

// Writes at the given position and leaves f.position behind the data, or at the next record. After
// a failure the position is unchanged and a retry writes all the data again from the start.
void FileService::writeAt(int number, int32_t position, std::string_view data) {
    for (;;) {
        OpenFile& f = file(number);
        while (f.access == Access::Record && static_cast<int>(data.size()) > f.recordLength)
            trap_.raise("Field overflow");
        int64_t at = offsetOf(f, position);
        if (!f.refusal.empty()) {
            // The reason the open gave: a read-only file system says so.
            trap_.raise(f.refusal);
            continue;
        }
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = faultDue() ? -1
                                   : ::pwrite(f.fd, data.data() + done, data.size() - done,
                                              static_cast<off_t>(at + static_cast<int64_t>(done)));
            if (n < 0 && errno == EINTR) continue;
            // A write that returns 0 sets no errno; EIO gives the message below a cause, and
            // leaving the loop prevents endless repetition.
            if (n == 0) errno = EIO;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // Even a partial write counts, so that closing flushes it.
        f.written = f.written || done > 0;
        if (done == data.size()) {
            f.position = f.access == Access::Record ? at + f.recordLength
                                                    : at + static_cast<int64_t>(data.size());
            return;
        }
        trap_.raise(reason(writeFailure(errno), f.path.filename().string()));
    }
}

// Takes a byte position counted from 1 for record files too, unlike readAt() and writeAt(). It is
// not checked against the length: reading behind the end gives zero bytes.
void FileService::seek(int number, int32_t bytePosition) {
    OpenFile& f = file(number);
    while (bytePosition < 1) trap_.raise("Bad record number: " + std::to_string(bytePosition));
    f.position = bytePosition - 1;
}

// Needs the descriptor still open. The mark is cleared only after the flush has succeeded, so a
// raise that ends in an exception leaves the file marked for the next close.
void FileService::release(OpenFile& f) {
    if (!f.written) return;
    while (faultDue() || flushToDisk(f.fd) != 0)
        trap_.raise(reason(writeFailure(errno), f.path.filename().string()));
    f.written = false;
    changed();
}

void FileService::close(int number) {
    auto it = open_.find(number);
    // Closing a number that is not open does nothing.
    if (it == open_.end()) return;
    release(it->second);
    ::close(it->second.fd);
    open_.erase(it);
}

void FileService::closeAll() {
    // All files are flushed before the first is closed. If a flush ends in an exception, open_
    // still holds only valid descriptors, and a later closeAll() can start over without closing
    // one twice.
    for (auto& [number, f] : open_) release(f);
    for (auto& [number, f] : open_) ::close(f.fd);
    open_.clear();
}

void FileService::remove(std::string_view name) {
    for (;;) {
        const fs::path path = existing(name);
        // Compares paths, so the file is found under whatever number it was opened.
        bool isOpen = std::any_of(open_.begin(), open_.end(),
                                  [&](const auto& e) { return e.second.path == path; });
        if (isOpen) {
            trap_.raise("File already open: " + std::string(name));
            continue;
        }
        // A symbolic link goes itself; the file it leads to stays.
        struct stat st {};
        std::string why;
        if (faultDue() || ::lstat(path.c_str(), &st) != 0)
            why = std::strerror(errno);
        else if (S_ISDIR(st.st_mode))
            why = std::strerror(EISDIR);
        else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            why = kNotAFile;
        else if (!faultDue() && ::unlink(path.c_str()) == 0)
            return changed();
        else
            why = std::strerror(errno);
        trap_.raise(reason(kAccessError, name, why));
    }
}

// Moves a file to a new name without replacing another one. Where hard links work, link() followed
// by unlink() does this, since link() itself refuses a name that is taken.
void FileService::rename(std::string_view from, std::string_view to) {
    for (;;) {
        requireDosName(from);
        requireDosName(to);
        const fs::path source = existing(from);
        const fs::path taken = find(to);
        // The search ignores case, so a change from "bild.bmp" to "BILD.BMP" finds the source
        // itself, which is no conflict.
        if (!taken.empty() && taken != source) {
            struct stat a {};
            struct stat b {};
            if (faultDue() || ::lstat(source.c_str(), &a) != 0 || faultDue() ||
                ::lstat(taken.c_str(), &b) != 0) {
                trap_.raise(reason(kAccessError, to));
                continue;
            }
            // A rename broken off between its link and its unlink left the file under both
            // names: it is finished now, as it would have ended.
            if (a.st_dev == b.st_dev && a.st_ino == b.st_ino && S_ISREG(a.st_mode)) {
                if (!faultDue() && ::unlink(source.c_str()) == 0) return changed();
                trap_.raise(reason(kAccessError, from));
                continue;
            }
            trap_.raise("File already exists: " + std::string(to));
            continue;
        }
        fs::path target = directory_ / std::string(to);
        if (taken == source) {  // the same file under another case: a plain rename
            if (!faultDue() && ::rename(source.c_str(), target.c_str()) == 0) return changed();
        } else if (!faultDue() && ::link(source.c_str(), target.c_str()) == 0) {
            // link() never replaces an existing file, unlike rename(); then drop the old name,
            // or, where that fails, the new one again, so that the file keeps one name.
            if (!faultDue() && ::unlink(source.c_str()) == 0) return changed();
            // The unlink below may overwrite errno, but the message has to name the failure that
            // came first.
            const int error = errno;
            if (!faultDue()) ::unlink(target.c_str());
            errno = error;
        } else if (errno == EEXIST) {
            // find() saw no such entry, so it appeared between that look and the link.
            trap_.raise("File already exists: " + std::string(to));
            continue;
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
            // File systems without hard links (the browser's answers EMLINK): the existence
            // test above has to do.
            if (!faultDue() && ::rename(source.c_str(), target.c_str()) == 0) return changed();
        }
        trap_.raise(reason(kAccessError, from));
    }
}

// Unlike rename(), this replaces a file that has the new name, in a single step: the name leads to
// either the old or the new file, never to none.
void FileService::renameOver(std::string_view from, std::string_view to) {
    for (;;) {
        requireDosName(from);
        requireDosName(to);
        const fs::path source = existing(from);
        // The new name as it is spelt in the directory, so that no second spelling is left.
        fs::path target = find(to);
        // If the two names differ only in case, the requested spelling is used; the one found
        // would rename the file to itself.
        if (target.empty() || target == source) target = directory_ / std::string(to);
        if (!faultDue() && ::rename(source.c_str(), target.c_str()) == 0) return changed();
        // A directory or another entry that no file may replace stands under the new name.
        const bool targetFault = errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST ||
                                 errno == EBUSY || errno == ENOTDIR;
        trap_.raise(reason(kAccessError, targetFault ? target.filename().string() : from));
    }
}

// Puts new content in place of the whole file. A retry starts again with all the bytes, unless the
// failure says that they were already written.
void FileService::replace(std::string_view name, std::string_view bytes) {
    for (;;) {
        const fs::path path = resolve(name);
        WriteOptions options;
        options.temporarySuffix = kTemporarySuffix;
        options.inPlace = true;
        options.fault = faults();
        WriteFailure failure;
        if (writeFile(path, bytes, failure, options)) return;
        trap_.raise(failureText(name, failure));
        // The new content stands: a retry flushes the directory again.
        if (failure.written) return changed();
    }
}

std::string FileService::failureText(std::string_view name, const WriteFailure& failure) const {
    if (failure.outside) return std::string(name) + kOutside;
    // These errors come from the disk or its space and not from access to this file, so they get
    // the messages of a failed write.
    if (failure.error == ENOSPC || failure.error == EIO || failure.error == EDQUOT)
        return callFailure(writeFailure(failure.error), failure);
    return callFailure(kAccessError, failure);
}

// Flushes the directory after an entry was made, removed or renamed. That change has already
// happened when this raises, so only the flush is repeated and not the operation.
void FileService::changed() {
    WriteFailure failure;
    while (!directoryChanged(directory_, failure, faults()))
        trap_.raise(callFailure(writeFailure(failure.error), failure));
}

// Both counters start again at zero, so nth counts from this call on: 3 makes the third call fail,
// and 0 switches the fault off.
void FileService::injectFault(int64_t nth, int error, bool lasting, Calls only) {
    fault_ = Fault{nth, error, lasting, only};
    calls_ = 0;
    listings_ = 0;
}

// Stands before a system call and, when true, takes its place: the call is skipped and errno set
// as if it had failed. With nth 3 only call 3 fails, or with lasting every counted call from 3 on.
// Under Calls::Listings only directory listings count towards nth.
bool FileService::faultDue(bool listing) {
    ++calls_;
    listings_ += listing;
    // The hook decides before the planned fault does, and errno is not set here for it.
    if (hook_ && hook_(calls_)) return true;
    if (fault_.only == Calls::Listings && !listing) return false;
    const int64_t counted = fault_.only == Calls::Listings ? listings_ : calls_;
    const bool due =
        fault_.nth > 0 && (counted == fault_.nth || (fault_.lasting && counted > fault_.nth));
    if (due) errno = fault_.error;
    return due;
}

}  // namespace brazzel
