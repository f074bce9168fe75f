#pragma once
// A headless machine in a fresh temporary directory, and a Program on it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "files/delivered.h"
#include "platform/headless/headless.h"
#include "platform/pngfile.h"
#include "program/program.h"
#include "shell/screens.h"
#include "shell/startup.h"

namespace brazzel::test {

class TempDir {
   public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("brazzel-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void write(std::string_view name, std::string_view bytes) const {
        std::ofstream(path_ / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string read(std::string_view name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(std::string_view name) const { return std::filesystem::exists(path_ / name); }

   private:
    std::filesystem::path path_;
};

// A machine with a script, in its own directory; `program()` builds a Program on it with
// the trap installed and the graphics mode and palette of the system check.
struct Harness {
    explicit Harness(std::string_view script = "", HeadlessOptions options = {}) {
        options.directory = dir.path();
        if (!options.seed) options.seed = 1;
        machine = std::make_unique<HeadlessMachine>(options, parseScript(script));
    }
    Program& program() {
        if (!p) {
            p = std::make_unique<Program>(*machine);
            p->machine.trap().install([this](const std::string& what) { errorTrap(*p, what); });
            Raster& s = p->screen;
            s.setMode();
            setGamePalette(s);
        }
        return *p;
    }
    Raster& screen() { return machine->screen(); }

    TempDir dir;
    std::unique_ptr<HeadlessMachine> machine;
    std::unique_ptr<Program> p;
};

// The visible page as a PNG file in `folder` of the test output, for a person to look at.
inline void writePicture(const Raster& screen, const std::string& folder, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(BRAZZEL_TEST_OUTPUT) / folder;
    std::filesystem::create_directories(dir);
    writePagePng(screen, dir / (name + ".png"));
}

// Copies the delivered data files of the staged game directory into `dir`.
inline void copyGameFiles(const TempDir& dir) {
    for (const DeliveredFile& file : kDeliveredFiles) {
        std::filesystem::path from = std::filesystem::path(BRAZZEL_GAME_DIR) / file.name;
        if (std::filesystem::exists(from))
            std::filesystem::copy_file(from, dir.path() / file.name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace brazzel::test
