#include <fstream>
#include <iterator>
#include <stdexcept>

#include "demo.h"
#include "files/catalogue.h"
#include "files/pictures.h"
#include "platform/filewrite.h"
#include "platform/headless/headless.h"
#include "program/bitmapfile.h"
#include "program/program.h"

namespace brazzel::demo {

namespace fs = std::filesystem;

namespace {

// Everything is written here first and moved into place one file at a time, so that a run
// that stops half-way never leaves a half-written picture or catalogue under a real name.
constexpr char kStagingDir[] = ".brazzel-mkdemo";

struct Planned {
    std::string name;
    std::string bytes;
    bool numbered;  // part of the catalogue: must be there, as ours, before it is written
};

std::vector<Planned> plan(const std::vector<Figure>& figs, const std::vector<Landscape>& lands) {
    std::vector<Planned> files;
    for (size_t i = 0; i < figs.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        files.push_back({figureFileName(n), bmpFile(figs[i].picture), true});
    }
    for (size_t i = 0; i < lands.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        files.push_back({landscapeFileName(n, kBeforePicture), bmpFile(lands[i].before), true});
        files.push_back({landscapeFileName(n, kAfterPicture), bmpFile(lands[i].after), true});
    }
    const Landscape loose = looseLandscape();
    files.push_back({kLooseFigureFile, bmpFile(looseFigure().picture), false});
    files.push_back({kLooseBeforeFile, bmpFile(loose.before), false});
    files.push_back({kLooseAfterFile, bmpFile(loose.after), false});
    return files;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The catalogue through the game's own code, on a machine that works in `dir`.
void writeCatalogue(const fs::path& dir, const std::vector<Figure>& figs,
                    const std::vector<Landscape>& lands) {
    HeadlessOptions options;
    options.directory = dir;
    HeadlessMachine machine(options, {});
    Program p(machine);
    CatalogueImage c;
    CatalogueHeader header = c.header();
    header.putCount(kFigureCountField, static_cast<int>(figs.size()));
    header.putCount(kLandscapeCountField, static_cast<int>(lands.size()));
    c.setHeader(header);
    for (size_t i = 0; i < figs.size(); ++i) c.setFigure(static_cast<int>(i + 1), figs[i].name);
    for (size_t i = 0; i < lands.size(); ++i) {
        std::string positions;
        for (const Target& t : lands[i].targets)
            positions += positionField(t.x) + positionField(t.y);
        c.setLandscape(static_cast<int>(i + 1), lands[i].name, positions);
    }
    Catalogue(p).store(c);
}

}  // namespace

std::string bmpFile(const Picture& picture) {
    return bmp16(picture.width, picture.height, picture.pixels);
}

InstallResult installDemo(const fs::path& dir, std::string& message) {
    fs::create_directories(dir);
    HeadlessOptions options;
    options.directory = dir;
    HeadlessMachine machine(options, {});
    Program p(machine);

    // An empty catalogue is none: the game itself takes it as missing and deletes it.
    const fs::path catalogue = p.files.find(kCatalogueName);
    if (!catalogue.empty() && fs::file_size(catalogue) != 0) {
        message = "a catalogue exists in " + dir.string() + "; nothing was installed";
        return InstallResult::CatalogueExists;
    }
    const std::vector<Figure> figs = figures();
    const std::vector<Landscape> lands = landscapes();
    std::vector<Planned> files = plan(figs, lands);
    for (const Planned& f : files) {
        const fs::path there = p.files.find(f.name);
        if (f.numbered && !there.empty() && readAll(there) != f.bytes) {
            message = dir.string() + " holds " + there.filename().string() +
                      " but no catalogue; nothing was installed";
            return InstallResult::PicturesInTheWay;
        }
    }

    const fs::path staging = dir / kStagingDir;
    fs::remove_all(staging);
    fs::create_directory(staging);
    WriteFailure failure;
    for (const Planned& f : files)
        if (!writeFile(staging / f.name, f.bytes, failure))
            throw std::runtime_error("cannot write " + (staging / f.name).string() + ": " +
                                     describe(failure));
    writeCatalogue(staging, figs, lands);

    // Pictures first, the catalogue last: a catalogue in the directory means the whole
    // content is there. A file that is already there stays as it is.
    if (!catalogue.empty()) fs::remove(catalogue);
    files.push_back({kCatalogueName, {}, false});
    for (const Planned& f : files) {
        if (p.files.find(f.name).empty()) fs::rename(staging / f.name, dir / f.name);
    }
    fs::remove_all(staging);
    if (!directoryChanged(dir, failure))
        throw std::runtime_error("cannot write " + dir.string() + ": " + describe(failure));

    message = "installed " + std::to_string(figs.size()) + " figures and " +
              std::to_string(lands.size()) + " landscapes in " + dir.string();
    return InstallResult::Installed;
}

}  // namespace brazzel::demo
