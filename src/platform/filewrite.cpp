#include "platform/filewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace brazzel {

namespace fs = std::filesystem;

namespace {

constexpr char kLinkLoop[] = "a symbolic link that leads round in a circle";
constexpr char kOutside[] = "a link to a file outside its directory";
constexpr char kFreshPrefix[] = ".";
constexpr char kFreshInfix[] = ".part";
constexpr int kFreshDigits = 1000000;
constexpr int kFreshTries = 100;

std::function<void(const fs::path&)>& watcher() {
    static std::function<void(const fs::path&)> w;
    return w;
}

bool due(const FaultCheck& fault) {
    return fault && fault();
}

bool fail(WriteFailure& failure, const fs::path& file, int error, std::string cause = {}) {
    failure.file = file.filename().string();
    failure.error = error;
    failure.cause = cause.empty() ? std::strerror(error) : std::move(cause);
    return false;
}

// The canonical form of a path by the system's own resolution, with errno on failure.
bool canonical(const fs::path& path, fs::path& out) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return false;
    out = resolved;
    std::free(resolved);
    return true;
}

bool writeAll(int fd, std::string_view bytes, const FaultCheck& fault) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = due(fault) ? -1
                               : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                          static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The refusals of a directory that does not let this user add a file.
bool directoryRefuses(int error) {
    return error == EACCES || error == EPERM;
}

// The new content written over the old in the file itself, for a directory that takes no new
// file: one write, the length set, flushed.
bool writeInPlace(int fd, const fs::path& target, std::string_view bytes, WriteFailure& failure,
                  const FaultCheck& fault) {
    if (!writeAll(fd, bytes, fault)) return fail(failure, target, errno);
    if (due(fault) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        return fail(failure, target, errno);
    if (due(fault) || flushToDisk(fd) != 0) return fail(failure, target, errno);
    return true;
}

}  // namespace

// The browser's files live in memory, and its fsync waits until the whole directory is stored
// in the browser's database, which a call from the page while the game waits cannot do; the
// watcher tells the page to store it there.
int flushToDisk(int fd) {
#ifdef __EMSCRIPTEN__
    (void)fd;
    return 0;
#else
    return ::fsync(fd);
#endif
}

bool writeTarget(const fs::path& path, fs::path& target, bool& exists, mode_t* mode,
                 WriteFailure& failure, const FaultCheck& fault) {
    struct stat st {};
    target = path;
    exists = true;
    if (due(fault) || ::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return fail(failure, path, errno);
        exists = false;
        return true;
    }
    if (S_ISLNK(st.st_mode)) {
        fs::path resolved, directory;
        if (due(fault) || !canonical(path, resolved)) {
            const int error = errno;
            return fail(failure, path, error,
                        error == ENOENT  ? kDanglingLink
                        : error == ELOOP ? kLinkLoop
                                         : "");
        }
        const fs::path parent = path.parent_path().empty() ? "." : path.parent_path();
        if (!canonical(parent, directory)) return fail(failure, parent, errno);
        if (resolved.parent_path() != directory) {
            failure.outside = true;
            return fail(failure, path, 0, kOutside);
        }
        target = resolved;
        if (due(fault) || ::lstat(target.c_str(), &st) != 0) return fail(failure, target, errno);
    }
    if (S_ISDIR(st.st_mode)) return fail(failure, path, EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(failure, path, 0, kNotAFile);
    if (mode) *mode = st.st_mode;
    return true;
}

bool writeFile(const fs::path& path, std::string_view bytes, WriteFailure& failure,
               const WriteOptions& options) {
    failure = {};
    const FaultCheck& fault = options.fault;
    fs::path target;
    bool exists = false;
    mode_t mode = options.mode;
    if (!writeTarget(path, target, exists, &mode, failure, fault)) return false;

    // A file that may not be written stays so, for the superuser too: a replace would get
    // round its permissions. The open also shows that an in-place write could be made.
    int existing = -1;
    if (exists) {
        if (!writableMode(mode)) return fail(failure, target, EACCES);
        existing =
            due(fault) ? -1 : ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | kOpenWithoutWaiting);
        if (existing < 0) return fail(failure, target, errno);
    }
    struct Closer {
        int& fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closeExisting{existing};

    const fs::path directory = target.parent_path().empty() ? "." : target.parent_path();
    fs::path temporary;
    int fd = -1;
    auto refusedByDirectory = [&](int error) {
        return options.inPlace && existing >= 0 && directoryRefuses(error);
    };
    if (!options.temporarySuffix.empty()) {
        temporary = target.string() + options.temporarySuffix;
        // What an earlier run left behind when it ended half-way goes first; unlink never
        // follows a link.
        if ((due(fault) || ::unlink(temporary.c_str()) != 0) && errno != ENOENT) {
            if (!refusedByDirectory(errno)) return fail(failure, temporary, errno);
        } else {
            fd = due(fault) ? -1
                            : ::open(temporary.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenWithoutWaiting,
                                     mode & 0777);
            if (fd < 0 && !refusedByDirectory(errno)) return fail(failure, temporary, errno);
        }
    } else {
        std::random_device random;
        std::uniform_int_distribution<int> digits(0, kFreshDigits - 1);
        for (int tries = 0; fd < 0 && tries < kFreshTries; ++tries) {
            std::string name = kFreshPrefix;
            name += target.filename().string();
            name += kFreshInfix;
            name += std::to_string(digits(random));
            temporary = directory / name;
            fd = due(fault) ? -1
                            : ::open(temporary.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenWithoutWaiting,
                                     mode & 0777);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0 && !refusedByDirectory(errno)) return fail(failure, temporary, errno);
    }
    if (fd < 0) {
        if (!writeInPlace(existing, target, bytes, failure, fault)) return false;
        failure.written = true;
        return directoryChanged(directory, failure, fault);
    }

    auto abandon = [&](const fs::path& file) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        if (!due(fault)) ::unlink(temporary.c_str());
        return fail(failure, file, error);
    };
    if (!writeAll(fd, bytes, fault)) return abandon(temporary);
    // On the disk before the rename, so that a crash leaves the old file or the whole new one.
    if (due(fault) || flushToDisk(fd) != 0) return abandon(temporary);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon(temporary);
    if (due(fault) || ::rename(temporary.c_str(), target.c_str()) != 0) return abandon(target);
    failure.written = true;
    return directoryChanged(directory, failure, fault);
}

bool directoryChanged(const fs::path& directory, WriteFailure& failure, const FaultCheck& fault) {
    const int fd = due(fault) ? -1 : ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(failure, directory, errno);
    // Some file systems cannot flush a directory; their entries are as safe as they get.
    const bool flushed =
        !due(fault) && (flushToDisk(fd) == 0 || errno == EINVAL || errno == ENOTSUP);
    const int error = errno;
    ::close(fd);
    if (watcher()) watcher()(directory);
    return flushed || fail(failure, directory, error);
}

void watchDirectories(std::function<void(const fs::path&)> w) {
    watcher() = std::move(w);
}

std::string describe(const WriteFailure& failure) {
    return failure.file + (failure.outside ? " is " : ": ") + failure.cause;
}

}  // namespace brazzel
