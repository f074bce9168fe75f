#include "files/journal.h"

#include <algorithm>
#include <cstdio>

#include "files/catalogue.h"
#include "files/filenumbers.h"
#include "platform/files.h"

namespace brazzel {

namespace {

constexpr std::string_view kFormat = "BRAZZEL.JNL 1";
constexpr std::string_view kMove = "MOVE";
constexpr std::string_view kMoveOver = "OVER";
constexpr std::string_view kDelete = "DELETE";
constexpr std::string_view kBefore = "BEFORE";
constexpr std::string_view kAfter = "AFTER";
constexpr std::string_view kCheck = "CHECK";
constexpr int kCheckDigits = 8;
// Far beyond any catalogue: a larger block or file is no journal of the game's.
constexpr size_t kLargestImage = 1 << 20;
constexpr int32_t kLargestJournal = 3 * kLargestImage;

uint32_t fnv1a(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string checkText(std::string_view bytes) {
    char digits[kCheckDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", fnv1a(bytes));
    return digits;
}

std::string_view keyword(JournalStep::Kind kind) {
    switch (kind) {
        case JournalStep::Kind::Move:
            return kMove;
        case JournalStep::Kind::MoveOver:
            return kMoveOver;
        case JournalStep::Kind::Delete:
            return kDelete;
    }
    return {};
}

// Reads a journal from the front; every call says whether what it wanted was there.
class Reader {
   public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // The next line without its line feed; false when no line feed ends it.
    bool line(std::string_view& out) {
        const size_t end = bytes_.find('\n', at_);
        if (end == std::string_view::npos) return false;
        out = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }
    // A block of `length` bytes and the line feed after it.
    bool block(size_t length, std::string& out) {
        if (bytes_.size() - at_ < length + 1 || bytes_[at_ + length] != '\n') return false;
        out = std::string(bytes_.substr(at_, length));
        at_ += length + 1;
        return true;
    }
    size_t at() const { return at_; }
    bool atEnd() const { return at_ == bytes_.size(); }

   private:
    std::string_view bytes_;
    size_t at_ = 0;
};

// "WORD REST" split at the first blank.
bool split(std::string_view line, std::string_view& word, std::string_view& rest) {
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    word = line.substr(0, blank);
    rest = line.substr(blank + 1);
    return true;
}

bool readLength(std::string_view digits, size_t& length) {
    if (digits.empty() || digits.size() > 7) return false;
    length = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        length = length * 10 + static_cast<size_t>(c - '0');
    }
    return length <= kLargestImage;
}

bool readStep(std::string_view word, std::string_view rest, JournalStep& step) {
    if (word == kDelete) {
        step = {JournalStep::Kind::Delete, std::string(rest), {}};
        return isDosName(rest);
    }
    std::string_view from, to;
    if (!split(rest, from, to) || !isDosName(from) || !isDosName(to)) return false;
    if (word == kMove)
        step = {JournalStep::Kind::Move, std::string(from), std::string(to)};
    else if (word == kMoveOver)
        step = {JournalStep::Kind::MoveOver, std::string(from), std::string(to)};
    else
        return false;
    return true;
}

bool readImage(Reader& in, std::string_view line, std::string_view name, std::string& image) {
    std::string_view word, digits;
    size_t length = 0;
    return split(line, word, digits) && word == name && readLength(digits, length) &&
           in.block(length, image);
}

// Whether the directory holds a file of exactly that spelling. The steps name what they made,
// and a case-blind look would take a landscape's stray LAND2B.BMP for the land2b.bmp that its
// installation made.
bool holds(FileService& files, const std::string& name) {
    return files.find(name).filename().string() == name;
}

bool anyMadeThatCannotBeUndone(FileService& files, const Journal& journal) {
    return std::any_of(journal.steps.begin(), journal.steps.end(), [&](const JournalStep& s) {
        return s.kind != JournalStep::Kind::Move && !holds(files, s.from);
    });
}

// The catalogue holds `bytes` afterwards. One that holds them already is not written again: it
// may be a file that the player may only read, which the update never came to write.
void storeCatalogue(FileService& files, const std::string& bytes) {
    files.open(kCatalogueName, kCatalogueFile, Access::Byte);
    const bool stored = readWholeFile(files, kCatalogueFile) == bytes;
    files.close(kCatalogueFile);
    if (!stored) files.replace(kCatalogueName, bytes);
}

// Each rename that was made goes back, the last first, and the catalogue as it was.
void undo(FileService& files, const Journal& journal) {
    for (auto s = journal.steps.rbegin(); s != journal.steps.rend(); ++s)
        if (s->kind == JournalStep::Kind::Move && holds(files, s->to)) files.rename(s->to, s->from);
    storeCatalogue(files, journal.before);
}

// Each step that was not made yet, in order, and the catalogue as it was to be.
void finish(FileService& files, const Journal& journal) {
    for (const JournalStep& s : journal.steps) {
        if (!holds(files, s.from)) continue;
        if (s.kind == JournalStep::Kind::Move)
            files.rename(s.from, s.to);
        else if (s.kind == JournalStep::Kind::MoveOver)
            files.renameOver(s.from, s.to);
        else
            files.remove(s.from);
    }
    storeCatalogue(files, journal.after);
}

}  // namespace

std::string encodeJournal(const Journal& journal) {
    std::string out(kFormat);
    out += '\n';
    for (const JournalStep& s : journal.steps) {
        out.append(keyword(s.kind)).append(" ").append(s.from);
        if (s.kind != JournalStep::Kind::Delete) out.append(" ").append(s.to);
        out += '\n';
    }
    for (const auto& [name, image] :
         {std::pair{kBefore, &journal.before}, {kAfter, &journal.after}}) {
        out.append(name).append(" ").append(std::to_string(image->size())).append("\n");
        out.append(*image).append("\n");
    }
    const std::string check = checkText(out);
    out.append(kCheck).append(" ").append(check).append("\n");
    return out;
}

std::optional<Journal> decodeJournal(std::string_view bytes) {
    Reader in(bytes);
    std::string_view line, word, rest;
    if (!in.line(line) || line != kFormat) return std::nullopt;
    Journal journal;
    for (;;) {
        if (!in.line(line) || !split(line, word, rest)) return std::nullopt;
        if (word == kBefore) break;
        JournalStep step;
        if (!readStep(word, rest, step)) return std::nullopt;
        journal.steps.push_back(step);
    }
    if (!readImage(in, line, kBefore, journal.before) || !in.line(line) ||
        !readImage(in, line, kAfter, journal.after))
        return std::nullopt;
    const size_t checked = in.at();
    if (!in.line(line) || !split(line, word, rest) || word != kCheck || !in.atEnd() ||
        rest != checkText(bytes.substr(0, checked)))
        return std::nullopt;
    return journal;
}

std::string readWholeFile(FileService& files, int number) {
    std::string bytes(static_cast<size_t>(files.length(number)), '\0');
    if (!bytes.empty()) files.readAt(number, 1, bytes);
    return bytes;
}

void beginUpdate(FileService& files, const Journal& journal) {
    files.closeAll();
    files.replace(kJournalName, encodeJournal(journal));
}

void endUpdate(FileService& files) {
    files.remove(kJournalName);
}

void recoverUpdate(FileService& files) {
    if (files.find(kJournalName).empty()) return;
    files.closeAll();
    files.open(kJournalName, kJournalFile, Access::Byte);
    const int32_t length = files.length(kJournalFile);
    const std::string bytes = length <= kLargestJournal ? readWholeFile(files, kJournalFile) : "";
    files.close(kJournalFile);
    // A journal that is not whole broke off while it was written: nothing had begun.
    if (const std::optional<Journal> journal = decodeJournal(bytes)) {
        if (anyMadeThatCannotBeUndone(files, *journal))
            finish(files, *journal);
        else
            undo(files, *journal);
    }
    files.remove(kJournalName);
}

}  // namespace brazzel
