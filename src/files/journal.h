#pragma once
// brazzel.jnl: an update of several files of the game directory (an installation moves the
// player's pictures and stores the catalogue, a removal stores the catalogue and moves or
// deletes pictures) is written down before its first step and deleted after its last. A start
// that finds it (the program was killed, or the power went, in the middle) undoes the update,
// or finishes it where a picture is already gone, so that the directory is wholly as before or
// wholly as after.
//
// The file is text with two byte blocks, in this order:
//
//     BRAZZEL.JNL 1                  what it is, and the version of its format
//     MOVE pirat.bmp figur7.bmp      a rename that replaces nothing (undone by renaming back)
//     OVER figur5.bmp figur2.bmp     a rename over a file (cannot be undone once made)
//     DELETE figur5.bmp              a delete (cannot be undone once made)
//     BEFORE 1209                    the catalogue's bytes before the update, then a line feed
//     AFTER 1209                     and after it
//     CHECK 89abcdef                 FNV-1a (32 bits, hexadecimal) of every byte before "CHECK"
//
// The steps stand in the order in which they are made; the names as the directory spells
// them. A journal that does not read whole with its check (it broke off while it was being
// written) is one whose update never began: it is dropped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brazzel {

class FileService;

inline constexpr char kJournalName[] = "brazzel.jnl";

struct JournalStep {
    enum class Kind { Move, MoveOver, Delete };
    Kind kind = Kind::Move;
    std::string from, to;  // `to` is empty for a delete
};

struct Journal {
    std::vector<JournalStep> steps;
    std::string before, after;  // the catalogue's bytes
};

std::string encodeJournal(const Journal& journal);
// Empty for bytes that are not a whole journal of this version.
std::optional<Journal> decodeJournal(std::string_view bytes);

// The whole of the file open as `number`, as it stands.
std::string readWholeFile(FileService& files, int number);

// Writes the journal and flushes it to the disk before the update's first step; every file
// is closed. Failures go to the trap, before anything has changed.
void beginUpdate(FileService& files, const Journal& journal);
// The update is complete: the journal goes.
void endUpdate(FileService& files);
// Puts right an update that was broken off, if the directory holds its journal: undone while
// every step made can be taken back, finished once a rename over a file or a delete was made.
// Failures go to the trap; what is left undone there is done by the next start, which finds
// the journal still there.
void recoverUpdate(FileService& files);

}  // namespace brazzel
