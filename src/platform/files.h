#pragma once
// Files in the game directory with DOS semantics: 8.3 names matched without regard to case,
// positions from 1, opening a missing file creates it empty, every failure to the trap. A
// symbolic link that the player put there leads to its file for reading, but nothing is ever
// written outside the game directory: no file is created through a link, and a link to a file
// elsewhere is read-only. A file without any write permission bit is read-only for everybody.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/filewrite.h"
#include "platform/trap.h"

namespace brazzel {

enum class Access { Byte, Record };

// The path of an existing file of that name (any case) in `directory`, or empty; empty with
// `error` set when the directory could not be listed, which says nothing of the file.
std::filesystem::path findAnyCase(const std::filesystem::path& directory, std::string_view name,
                                  std::error_code& error);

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

    // The whole content of the file becomes `bytes` in one step (writeFile), so that the
    // file is either as before or as after, whatever fails and whenever the program ends. A
    // file that may not be written goes to the trap unchanged, as a write into it would.
    // Where the directory takes no new file but the file may be written (a shared
    // installation), the content is written into the file in place, as the game always did.
    // Close a number open on the file first: it may go on reading what it held before.
    void replace(std::string_view name, std::string_view bytes);
    // Renames `from` to `to` and replaces a file of that name in the same step.
    void renameOver(std::string_view from, std::string_view to);

    // Which calls a fault counts.
    enum class Calls { All, Listings };
    // For tests: the `nth` call into the file system from now on fails with `error`, that
    // one only or, when `lasting`, every one from it on; 0 makes none fail. Every listing,
    // open, stat, read, write, flush, link, rename and delete of the service is one call;
    // with Calls::Listings only the listings of the directory count, and only they fail.
    void injectFault(int64_t nth, int error, bool lasting = false, Calls only = Calls::All);
    // The calls, and the listings among them, made since the last injectFault (or since the
    // service began).
    int64_t calls() const { return calls_; }
    int64_t listings() const { return listings_; }
    // For tests: asked before every call into the file system with its number, as calls()
    // counts it; true makes that call fail with the errno that the hook set. A test stops the
    // program there, as if it were killed, or looks at the directory as each call finds it.
    void onEachCall(std::function<bool(int64_t call)> hook) { hook_ = std::move(hook); }

    // Told the name of every file the service looks for, before it looks: a recording of the
    // play keeps the file as it was when the game first looked.
    void watch(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }

    bool isOpen(int number) const { return open_.count(number) != 0; }
    // The path of an existing file of that name (any case), or empty. A listing of the
    // directory that fails goes to the trap; retry lists again.
    std::filesystem::path find(std::string_view name);
    const std::filesystem::path& directory() const { return directory_; }

   private:
    struct OpenFile {
        int fd = -1;
        Access access = Access::Byte;
        int recordLength = 128;
        int64_t position = 0;  // from 0
        std::filesystem::path path;
        std::string refusal;   // what the trap says when it is written to, or "" when it may be
        bool written = false;  // since it was opened
    };
    OpenFile& file(int number);
    // A file written in place goes to the disk before it is let go, and the change is
    // complete; a flush that fails goes to the trap, whose retry flushes again.
    void release(OpenFile& f);
    // Until `name` is a DOS name, the trap; retry asks again.
    void requireDosName(std::string_view name);
    // The file of that name in the directory, the trap until there is one.
    std::filesystem::path existing(std::string_view name);
    std::filesystem::path resolve(std::string_view name);  // refused names to the trap
    int64_t offsetOf(OpenFile& f, int32_t position);
    // "" for a regular file, else why it is none; `mode` (when given) takes its mode bits.
    std::string regularFile(int fd, mode_t* mode);
    // One open attempt: the descriptor, or -1 with the reason in `why`.
    int tryOpen(std::string_view name, const std::filesystem::path& path, std::string& refusal,
                std::string& why);
    // What the trap says of a failed write.
    std::string failureText(std::string_view name, const WriteFailure& failure) const;
    // A change to the directory is complete: flushed, and watchDirectories' watcher told. A
    // flush that fails goes to the trap, whose retry repeats the flush alone: the change
    // itself stands.
    void changed();
    // Counts a call into the file system; true (with errno set) when a test wants it to fail.
    bool faultDue(bool listing = false);
    FaultCheck faults() {
        return [this] { return faultDue(); };
    }

    struct Fault {
        int64_t nth = 0;
        int error = 0;
        bool lasting = false;
        Calls only = Calls::All;
    };

    std::filesystem::path directory_;
    Trap& trap_;
    std::map<int, OpenFile> open_;
    std::function<void(std::string_view)> watcher_;
    Fault fault_;
    int64_t calls_ = 0;
    int64_t listings_ = 0;
    std::function<bool(int64_t)> hook_;
};

// True for a plain 8.3 name without path separator, drive or "..".
bool isDosName(std::string_view name);

}  // namespace brazzel
