#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ascii.h"

namespace brazzel {

namespace fs = std::filesystem;

namespace {

std::string reason(const char* what, std::string_view name) {
    return std::string(what) + " (" + std::string(name) + "): " + std::strerror(errno);
}

}  // namespace

bool isDosName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (ext.find('.') != std::string_view::npos) return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || std::strchr("/\\:*?\"<>|+=;,[]", c)) return false;
    }
    return true;
}

FileService::FileService(fs::path directory, Trap& trap)
    : directory_(std::move(directory)), trap_(trap) {}

FileService::~FileService() {
    for (auto& [number, f] : open_) ::close(f.fd);
}

fs::path FileService::find(std::string_view name) const {
    std::error_code ec;
    const std::string wanted = upperCase(name);
    for (const auto& entry : fs::directory_iterator(directory_, ec)) {
        if (upperCase(entry.path().filename().string()) == wanted) return entry.path();
    }
    return {};
}

fs::path FileService::resolve(std::string_view name) {
    while (!isDosName(name)) trap_.raise("Bad file name: " + std::string(name));
    fs::path existing = find(name);
    return existing.empty() ? directory_ / std::string(name) : existing;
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
        fs::path path = resolve(name);
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        bool readOnly = false;
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            // A file the player may read but not write (a shared installation, a read-only
            // medium) still serves every screen that only reads it; a write to it fails.
            const int denied = errno;
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            readOnly = fd >= 0;
            if (fd < 0) errno = denied;
        }
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            open_[number] = OpenFile{fd, access, recordLength, 0, path, readOnly};
            return;
        }
        if (fd >= 0) {
            ::close(fd);
            errno = EISDIR;
        }
        trap_.raise(reason("Path/File access error", name));
    }
}

int32_t FileService::length(int number) {
    for (;;) {
        OpenFile& f = file(number);
        struct stat st {};
        if (::fstat(f.fd, &st) == 0)
            return static_cast<int32_t>(std::min<off_t>(st.st_size, INT32_MAX));
        trap_.raise(reason("Device I/O error", f.path.filename().string()));
    }
}

int64_t FileService::offsetOf(OpenFile& f, int32_t position) {
    while (position < 1) trap_.raise("Bad record number: " + std::to_string(position));
    return f.access == Access::Record ? int64_t(position - 1) * f.recordLength : position - 1;
}

void FileService::readAt(int number, int32_t position, std::string& buffer) {
    OpenFile& f = file(number);
    f.position = offsetOf(f, position);
    readOn(number, buffer);
}

void FileService::readOn(int number, std::string& buffer) {
    for (;;) {
        OpenFile& f = file(number);
        while (f.access == Access::Record && static_cast<int>(buffer.size()) > f.recordLength)
            trap_.raise("Field overflow");
        std::fill(buffer.begin(), buffer.end(), '\0');
        size_t done = 0;
        bool failed = false;
        while (done < buffer.size()) {
            ssize_t n = ::pread(f.fd, buffer.data() + done, buffer.size() - done,
                                static_cast<off_t>(f.position + static_cast<int64_t>(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;  // the end of the file: the rest reads as zero bytes
            done += static_cast<size_t>(n);
        }
        if (!failed) {
            f.position +=
                f.access == Access::Record ? f.recordLength : static_cast<int64_t>(buffer.size());
            return;
        }
        trap_.raise(reason("Device I/O error", f.path.filename().string()));
    }
}

void FileService::writeAt(int number, int32_t position, std::string_view data) {
    for (;;) {
        OpenFile& f = file(number);
        while (f.access == Access::Record && static_cast<int>(data.size()) > f.recordLength)
            trap_.raise("Field overflow");
        int64_t at = offsetOf(f, position);
        if (f.readOnly) {
            errno = EACCES;
            trap_.raise(reason("Path/File access error", f.path.filename().string()));
            continue;
        }
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::pwrite(f.fd, data.data() + done, data.size() - done,
                                 static_cast<off_t>(at + static_cast<int64_t>(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (done == data.size()) {
            f.position = f.access == Access::Record ? at + f.recordLength
                                                    : at + static_cast<int64_t>(data.size());
            return;
        }
        trap_.raise(
            reason(errno == ENOSPC ? "Disk full" : "Device I/O error", f.path.filename().string()));
    }
}

void FileService::seek(int number, int32_t bytePosition) {
    OpenFile& f = file(number);
    while (bytePosition < 1) trap_.raise("Bad record number: " + std::to_string(bytePosition));
    f.position = bytePosition - 1;
}

void FileService::close(int number) {
    auto it = open_.find(number);
    if (it == open_.end()) return;
    ::close(it->second.fd);
    open_.erase(it);
}

void FileService::closeAll() {
    for (auto& [number, f] : open_) ::close(f.fd);
    open_.clear();
}

void FileService::remove(std::string_view name) {
    for (;;) {
        while (!isDosName(name)) trap_.raise("Bad file name: " + std::string(name));
        fs::path path = find(name);
        if (path.empty()) {
            trap_.raise("File not found: " + std::string(name));
            continue;
        }
        bool isOpen = std::any_of(open_.begin(), open_.end(),
                                  [&](const auto& e) { return e.second.path == path; });
        if (isOpen) {
            trap_.raise("File already open: " + std::string(name));
            continue;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            return;
        if (S_ISDIR(st.st_mode)) errno = EISDIR;
        trap_.raise(reason("Path/File access error", name));
    }
}

void FileService::rename(std::string_view from, std::string_view to) {
    for (;;) {
        while (!isDosName(from)) trap_.raise("Bad file name: " + std::string(from));
        while (!isDosName(to)) trap_.raise("Bad file name: " + std::string(to));
        fs::path source = find(from);
        if (source.empty()) {
            trap_.raise("File not found: " + std::string(from));
            continue;
        }
        fs::path existing = find(to);
        if (!existing.empty() && existing != source) {
            trap_.raise("File already exists: " + std::string(to));
            continue;
        }
        fs::path target = directory_ / std::string(to);
        if (existing == source) {  // the same file under another case: a plain rename
            if (::rename(source.c_str(), target.c_str()) == 0) return;
        } else if (::link(source.c_str(), target.c_str()) == 0) {
            // link() never replaces an existing file, unlike rename(); then drop the old name.
            ::unlink(source.c_str());
            return;
        } else if (errno == EEXIST) {
            trap_.raise("File already exists: " + std::string(to));
            continue;
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV) {
            // File systems without hard links: the existence test above has to do.
            if (::rename(source.c_str(), target.c_str()) == 0) return;
        }
        trap_.raise(reason("Path/File access error", from));
    }
}

}  // namespace brazzel
