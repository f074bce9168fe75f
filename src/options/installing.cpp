#include "options/installing.h"

#include <utility>

#include "files/delivered.h"
#include "files/filenumbers.h"
#include "files/journal.h"
#include "files/pictures.h"
#include "platform/ascii.h"
#include "program/program.h"

namespace brazzel {

namespace {

constexpr std::string_view kSameFiles = "BEIDE DATEINAMEN SIND GLEICH !";
constexpr std::string_view kRefusalStart = "DATEI ";
constexpr std::string_view kIsDelivered = " IST TEIL VON BRAZZEL !";
constexpr std::string_view kIsInstalled = " IST SCHON INSTALLIERT !";
constexpr std::string_view kIsTaken = " IST SCHON VORHANDEN !";

std::string fileMessage(const std::string& file, std::string_view what) {
    std::string out(kRefusalStart);
    out += upperCase(file);
    out += what;
    return out;
}

}  // namespace

bool sameFileName(std::string_view a, std::string_view b) {
    return upperCase(a) == upperCase(b);
}

std::string refusalText(const Refused& r) {
    switch (r.why) {
        case Refusal::FiguresFull:
            return upperCase(kFiguresFullText);
        case Refusal::LandscapesFull:
            return upperCase(kLandscapesFullText);
        case Refusal::Delivered:
            return fileMessage(r.file, kIsDelivered);
        case Refusal::Installed:
            return fileMessage(r.file, kIsInstalled);
        case Refusal::Missing:
            return std::string(kMissingText);
        case Refusal::SameFiles:
            return std::string(kSameFiles);
        case Refusal::Taken:
            return fileMessage(r.file, kIsTaken);
    }
    return {};
}

Installer::Installer(Program& p) : p_(p), catalogue_(p) {}

void Installer::open() {
    catalogue_.open();
    header_ = catalogue_.readHeader();
}

void Installer::openAsTheMenuWould() {
    // Nothing has started the game here, so an update it broke off is put right first.
    recoverUpdate(p_.files);
    catalogue_.open();
    empty_ = catalogue_.length() == 0;
    header_ = empty_ ? CatalogueHeader{} : catalogue_.readHeader();
}

int Installer::count(HeaderField f) {
    return catalogue_.count(header_, f);
}

std::optional<Refused> Installer::room(HeaderField f) {
    if (count(f) < kMaxInstalled) return std::nullopt;
    return Refused{
        f.position == kFigureCountField.position ? Refusal::FiguresFull : Refusal::LandscapesFull,
        {}};
}

std::optional<Refused> Installer::mayMove(const std::string& file) {
    for (const DeliveredFile& delivered : kDeliveredFiles)
        if (delivered.sheet && sameFileName(file, delivered.name))
            return Refused{Refusal::Delivered, file};
    if (isInstalledPicture(file)) return Refused{Refusal::Installed, file};
    return std::nullopt;
}

std::optional<Refused> Installer::sameFiles(const std::string& before, const std::string& after) {
    // The second rename would find its source gone.
    if (sameFileName(after, before)) return Refused{Refusal::SameFiles, {}};
    return std::nullopt;
}

bool Installer::present(const std::string& file) {
    p_.files.open(file, kPlayerPictureFile, Access::Byte);
    if (p_.files.length(kPlayerPictureFile) == 0) return false;
    p_.files.close(kPlayerPictureFile);
    return true;
}

std::optional<Refused> Installer::figureMoves(const std::string& file, std::vector<Move>& moves) {
    const std::string target = figureFileName(count(kFigureCountField) + 1);
    if (!isFree(target, file)) return Refused{Refusal::Taken, target};
    moves = {{file, target}};
    return std::nullopt;
}

std::optional<Refused> Installer::landscapeMoves(const std::string& before,
                                                 const std::string& after,
                                                 std::vector<Move>& moves) {
    const int n = count(kLandscapeCountField) + 1;
    const std::string beforeTarget = landscapeFileName(n, kBeforePicture);
    const std::string afterTarget = landscapeFileName(n, kAfterPicture);
    // The renames run in an order in which each finds its new name free: the first may free
    // the name that the second takes (a stray LAND2B.BMP as the picture before the explosion
    // of landscape 2).
    moves = {{before, beforeTarget}, {after, afterTarget}};
    if (!isFree(beforeTarget, before) || !isFree(afterTarget, after, before)) {
        if (!isFree(afterTarget, after) || !isFree(beforeTarget, before, after))
            return Refused{Refusal::Taken,
                           isFree(beforeTarget, before) ? afterTarget : beforeTarget};
        std::swap(moves[0], moves[1]);
    }
    return std::nullopt;
}

void Installer::installFigure(const std::vector<Move>& moves, const std::string& name) {
    const int n = count(kFigureCountField) + 1;
    header_.putCount(kFigureCountField, n);
    CatalogueImage next = image();
    next.setHeader(header_);
    next.setFigure(n, name);
    install(moves, next);
}

void Installer::installLandscape(const std::vector<Move>& moves, const std::string& name,
                                 const std::string& positions) {
    const int n = count(kLandscapeCountField) + 1;
    header_.putCount(kLandscapeCountField, n);
    CatalogueImage next = image();
    next.setHeader(header_);
    next.setLandscape(n, name, positions);
    install(moves, next);
}

bool Installer::isInstalledPicture(const std::string& file) {
    const int figures = count(kFigureCountField);
    const int landscapes = count(kLandscapeCountField);
    for (int n = 1; n <= figures; ++n)
        if (sameFileName(file, figureFileName(n))) return true;
    for (int n = 1; n <= landscapes; ++n)
        if (sameFileName(file, landscapeFileName(n, kBeforePicture)) ||
            sameFileName(file, landscapeFileName(n, kAfterPicture)))
            return true;
    return false;
}

// A rename never replaces a file, so a stray file under the numbered name would stop it. The
// file itself may already bear the name, or a file that an earlier rename of the
// installation moves away.
bool Installer::isFree(const std::string& target, const std::string& file,
                       const std::string& movedAway) {
    return sameFileName(target, file) || sameFileName(target, movedAway) ||
           p_.files.find(target).empty();
}

CatalogueImage Installer::image() {
    return empty_ ? CatalogueImage() : catalogue_.image();
}

// The pictures move first and the catalogue follows, so that it never names a picture that
// is not there. The journal written before the first rename lets the next start move them back
// should the program be killed in between; should the player end or restart in the error trap,
// they go back at once. Either way no numbered picture is left that the catalogue does not
// list.
void Installer::install(const std::vector<Move>& moves, const CatalogueImage& image) {
    Journal journal;
    for (const Move& m : moves)
        journal.steps.push_back(
            {JournalStep::Kind::Move, p_.files.find(m.file).filename().string(), m.target});
    journal.before = readWholeFile(p_.files, kCatalogueFile);
    journal.after = image.bytes();
    beginUpdate(p_.files, journal);
    try {
        for (const JournalStep& m : journal.steps) p_.files.rename(m.from, m.to);
        catalogue_.store(image);
        endUpdate(p_.files);
    } catch (...) {
        recoverUpdate(p_.files);
        throw;
    }
}

}  // namespace brazzel
