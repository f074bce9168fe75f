#pragma once
// Runs a piece of a test as a user without write rights. Tests often run as root, whose
// writes no permission bit stops; the piece then runs in a child process that has dropped to
// the user nobody, and reports back through a pipe.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace brazzel::test {

inline constexpr uid_t kNobody = 65534;

// Makes `dir` and everything in it readable by all and writable by none.
inline void makeReadOnly(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0555) : fs::perms(0444));
    fs::permissions(dir, fs::perms(0555));
}

// Gives the owner write rights again, so that the directory can be removed.
inline void makeWritable(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
}

struct UnprivilegedRun {
    bool ran = false;
    std::string skipped;  // why it could not run
    std::string report;   // what the piece returned; by convention empty when all went well
};

// Runs `piece` as a user who cannot write to `readOnlyDir` (see makeReadOnly; a file of it
// will do) and returns its report. Nothing the piece changes in memory reaches the caller.
inline UnprivilegedRun runUnprivileged(const std::filesystem::path& readOnlyDir,
                                       const std::function<std::string()>& piece) {
    int channel[2];
    if (::pipe(channel) != 0) return {false, std::string("pipe: ") + std::strerror(errno), {}};
    const pid_t child = ::fork();
    if (child < 0) return {false, std::string("fork: ") + std::strerror(errno), {}};
    if (child == 0) {
        ::close(channel[0]);
        std::string out;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            out = std::string("S cannot become nobody: ") + std::strerror(errno);
        } else if (::access(readOnlyDir.c_str(), W_OK) == 0) {
            out = "S the directory stays writable for this user";
        } else {
            try {
                out = "R" + piece();
            } catch (const std::exception& e) {
                out = std::string("R exception: ") + e.what();
            } catch (...) {
                out = "R an exception that is not a std::exception";
            }
        }
        for (size_t done = 0; done < out.size();) {
            ssize_t n = ::write(channel[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string got;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got.empty()) return {true, {}, "the child ended without a report"};
    if (got[0] == 'S') return {false, got.substr(2), {}};
    return {true, {}, got.substr(1)};
}

}  // namespace brazzel::test
