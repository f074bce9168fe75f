#pragma once
// What the fuzz targets share: a directory of their own, a headless game in it whose warnings
// and error trap are answered by a script, and the seeds that `TARGET --seeds=DIR` writes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"
#include "program/program.h"

namespace brazzel::fuzz {

// Each target defines the inputs a run starts from. They are made here by code, so the
// corpus needs no files checked in.
std::vector<std::string> seeds();

// An empty directory for this process, removed when it exits.
const std::filesystem::path& workDir();
void writeFile(const std::string& name, std::string_view bytes);
std::string readFile(const std::string& name);
// Removes everything in the work directory.
void clearWorkDir();

// A small 16-colour bitmap of the kind the game loads, every pixel of one attribute.
std::string plainBitmap(int width, int height, uint8_t attribute);
// A font sheet whose 41 glyphs differ from one another, so that texts really get drawn.
std::string fontSheet();

// A Program on a headless machine in the work directory, after the system check's mode
// switch, with the real error trap and glyphs to draw with. The script answers the warning
// screen and the trap; once it has run out, the next wait for a key ends the run.
class Game {
   public:
    explicit Game(std::string_view script, uint32_t seed = 1, double tailSeconds = 60);
    Program& program() { return *program_; }
    HeadlessMachine& machine() { return machine_; }

    // Runs `step`; an end, a restart or a script that has run out is a normal outcome.
    template <class Step>
    void play(Step step) {
        try {
            step(*program_);
        } catch (const ProgramEnd&) {
        } catch (const Restart&) {
        }
    }

   private:
    HeadlessMachine machine_;
    std::unique_ptr<Program> program_;
};

// The input as text.
inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace brazzel::fuzz
