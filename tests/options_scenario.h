#pragma once
// What the tests of the options menu and the screens behind it share: a start with content
// made by code, the player's keys as a script, and the directory before and after, file by
// file and byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue.h"
#include "options/options.h"
#include "scenario.h"

namespace brazzel::test {

// Every file of the directory: name and bytes.
using Listing = std::map<std::string, std::string>;

inline Listing listing(const TempDir& dir) {
    Listing out;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        out[name] = dir.read(name);
    }
    return out;
}

// A game directory for an installation that is to be refused: the game's files, these
// figures and landscapes, an empty leer.bmp to name as a picture that is missing, and `stray`
// (when given) lying in the way.
inline void refusalDirectory(Harness& h, const std::vector<std::string>& figures,
                             const std::vector<Landscape>& landscapes, const std::string& stray) {
    copyGameFiles(h.dir);
    installContent(h, figures, landscapes);
    h.dir.write("leer.bmp", "");
    if (!stray.empty()) h.dir.write(stray, figureBmp(13));
}

// What differs between two listings, file by file, or "" when they are the same: a file
// only in one of them, or the first byte at which a file's bytes differ.
inline std::string differences(const Listing& actual, const Listing& expected) {
    std::string out;
    for (const auto& [name, bytes] : expected) {
        auto it = actual.find(name);
        if (it == actual.end()) {
            out += "missing " + name + "; ";
        } else if (it->second != bytes) {
            size_t at = 0;
            while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
            out += name + " differs at position " + std::to_string(at + 1) + " (length " +
                   std::to_string(it->second.size()) + ", expected " +
                   std::to_string(bytes.size()) + "); ";
        }
    }
    for (const auto& entry : actual)
        if (expected.count(entry.first) == 0) out += "extra " + entry.first + "; ";
    return out;
}

// The listing with one file under a new name, its bytes unchanged.
inline Listing renamed(Listing files, const std::string& from, const std::string& to) {
    EXPECT_EQ(files.count(from), 1u) << from;
    EXPECT_EQ(files.count(to), 0u) << to;
    files[to] = files[from];
    files.erase(from);
    return files;
}

// `bytes` with `text` written at `position` (from 1).
inline std::string written(std::string bytes, int position, std::string_view text) {
    bytes.replace(static_cast<size_t>(position - 1), text.size(), text);
    return bytes;
}

inline std::string padded(std::string_view name, size_t length = 15) {
    std::string out(name);
    out.resize(length, ' ');
    return out;
}

// Steps one after the other.
inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The player clicks OPTIONEN on the main menu at 3 s, when the start is over, and then
// presses the keys of `steps`, one step every 0.2 s. A step is a key name as the script
// knows it (ENTER, ESC, UP, a character) or a script line ("type TANK", "wait 3",
// "click 60 40"); a step
// "?" presses nothing and marks a moment half-way to the next step, when the screen has
// answered every key before it.
struct OptionsScript {
    std::string text;
    std::vector<double> probes;  // virtual seconds since the start of the run
};

inline constexpr double kStepSeconds = 0.2;

inline OptionsScript optionsScript(const std::vector<std::string>& steps) {
    const std::string pause = "wait " + std::to_string(kStepSeconds) + "\n";
    OptionsScript script{"wait 3\nclick 60 140\n" + pause, {}};
    double t = 3.0 + 1.0 / 60.0 + kStepSeconds;
    for (const std::string& step : steps) {
        if (step == "?") {
            script.probes.push_back(t - kStepSeconds / 2);
            continue;
        }
        if (step.rfind("type ", 0) == 0) {
            script.text += step;
            t += kTypeKeySeconds * static_cast<double>(step.size() - 5);
        } else if (step.rfind("wait ", 0) == 0) {
            script.text += step;
            t += std::stod(step.substr(5));
        } else if (step.rfind("click ", 0) == 0) {
            script.text += step;
            t += 1.0 / 60.0;
        } else {
            script.text += "key " + step;
        }
        script.text += "\n" + pause;
        t += kStepSeconds;
    }
    return script;
}

// A clean start with the content given, the player's steps as the script. The start's own
// warnings (nothing installed) are answered.
struct OptionsScenario : Scenario {
    OptionsScenario(const std::vector<std::string>& figures,
                    const std::vector<Landscape>& landscapes, const std::vector<std::string>& steps,
                    int sound = 1, int gameTime = 60, int comments = 1)
        : OptionsScenario(optionsScript(steps), figures, landscapes, sound, gameTime, comments) {}

    // A file of the player's, there before the screens are played.
    void add(const std::string& name, std::string_view bytes) {
        h.dir.write(name, bytes);
        before = listing(h.dir);
    }
    // Header bytes written over the catalogue before the screens are played.
    void setHeader(int position, std::string_view text) {
        add(kCatalogueName, written(catalogue(), position, text));
    }
    // Runs `check` at the probe step `n` (0 for the first "?").
    void atProbe(size_t n, std::function<void()> check) {
        ASSERT_LT(n, script.probes.size());
        at(script.probes[n], std::move(check));
    }
    // Whether the options menu stands again: its first entry is the sign.
    bool showsOptionsMenu() { return shows("1  KOMMENTAR", 50, 60, 4, 12); }
    std::string catalogue() const { return h.dir.read(kCatalogueName); }
    Listing files() const { return listing(h.dir); }

    // The main menu, then the options menu with the player's keys. True when the options
    // menu returned; false when it was still waiting for a key as the script ran out, with
    // its screen standing as it was.
    bool play() {
        try {
            if (mainMenu(p()) != 3) return false;
            optionsMenu(p());
            return true;
        } catch (const ProgramEnd&) {
            return false;
        }
    }

    OptionsScript script;
    Listing before;

   private:
    OptionsScenario(OptionsScript s, const std::vector<std::string>& figures,
                    const std::vector<Landscape>& landscapes, int sound, int gameTime, int comments)
        : Scenario(s.text, "options"), script(std::move(s)) {
        start(figures, landscapes, sound, gameTime, comments);
        EXPECT_LT(now(), 3.0);
        EXPECT_TRUE(p().machine.keys().empty());
        before = listing(h.dir);
    }
};

}  // namespace brazzel::test
