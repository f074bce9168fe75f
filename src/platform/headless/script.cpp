/*
 * Turns the text of a headless run's script into a list of timed input events. One pass goes
 * through the text and keeps a running time in seconds: an event is stamped with the time reached
 * so far, while waits, typed characters and clicks move that time on. The first line that fails a
 * check ends the parse with an exception, so a caller gets the whole list or nothing.
 */
#include "platform/headless/script.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/codepage.h"
#include "platform/machine.h"

namespace brazzel {

namespace {

// The "\r" in the set lets a script with CRLF line ends parse, since getline leaves it on the
// line.
std::string trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// A trailing comment: a "#" that starts a word.
std::string withoutComment(const std::string& s) {
    // A "#" inside a word stays: "a#b" comes back whole, "a #b" becomes "a".
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t'))
            return trim(s.substr(0, i));
    return s;
}

}  // namespace

std::vector<ScriptEvent> parseScript(std::string_view text) {
    std::vector<ScriptEvent> events;
    double t = 0;
    int lineNumber = 0;
    std::istringstream in{std::string(text)};
    for (std::string raw; std::getline(in, raw);) {
        // Counted before blank and comment lines are skipped, so that an error gives the line's
        // real place in the text.
        ++lineNumber;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find_first_of(" \t");
        std::string command = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        // Throws, so the code after a check can rely on what was checked, as *key does below.
        auto fail = [&](const std::string& why) {
            throw std::invalid_argument("script line " + std::to_string(lineNumber) + ": " + why +
                                        ": " + line);
        };
        auto event = [&](ScriptEvent::Kind kind) {
            ScriptEvent e;
            e.time = t;
            e.kind = kind;
            return e;
        };
        auto point = [&](ScriptEvent& e) {
            std::istringstream args(withoutComment(rest));
            std::string extra;
            // A further word must not be there: "10 20 30" is refused, and so is "10 20.5", where
            // ".5" is left over.
            if (!(args >> e.x >> e.y) || (args >> extra)) fail("expected X Y");
            if (e.x < 0 || e.x > 639 || e.y < 0 || e.y > 349) fail("X must be 0..639, Y 0..349");
        };
        if (command == "wait") {
            std::string arg = withoutComment(rest);
            char* end = nullptr;
            double s = std::strtod(arg.c_str(), &end);
            // strtod stops at the first character it cannot use, so "2s" leaves end on the "s"; it
            // also accepts "inf" and "nan", which isfinite turns away.
            if (arg.empty() || *end != '\0' || !std::isfinite(s) || s < 0) fail("expected seconds");
            // A longer wait would leave a poll's millisecond too small to move the clock.
            if (s > kSecondsPerDay) fail("at most a day of seconds");
            if (t + s > kLongestScriptSeconds) fail("the script would last more than a year");
            t += s;
        } else if (command == "key") {
            // A lone character is taken as it stands, so that "key #" names that key instead of
            // starting a comment.
            std::string name = rest.size() == 1 ? rest : withoutComment(rest);
            auto key = keyByName(name);
            if (!key) fail("unknown key");
            ScriptEvent e = event(ScriptEvent::Kind::Key);
            e.key = *key;
            events.push_back(e);
        } else if (command == "type") {
            // No comment is cut off here: a "#" in the text is typed too.
            if (rest.empty()) fail("expected text");
            // A script is UTF-8; the game's keys are the characters of code page 437.
            for (char c : utf8ToCp437(rest)) {
                ScriptEvent e = event(ScriptEvent::Kind::Key);
                e.key = keys::character(c);
                events.push_back(e);
                t += kTypeKeySeconds;
                e.time = t;
            }
        } else if (command == "move" || command == "click") {
            ScriptEvent e = event(ScriptEvent::Kind::Move);
            point(e);
            events.push_back(e);
            if (command == "click") {
                // The machine holds the press until the game has polled the mouse and lets
                // it go one frame later; the script's time moves on by that frame.
                e.kind = ScriptEvent::Kind::Press;
                // The vector holds copies, so one event serves three times with the same position
                // and time; the move goes first.
                events.push_back(e);
                e.kind = ScriptEvent::Kind::Release;
                events.push_back(e);
                t += 1.0 / 60.0;
            }
        } else if (command == "press" || command == "release" || command == "rpress" ||
                   command == "rrelease" || command == "close") {
            if (!withoutComment(rest).empty()) fail("takes no argument");
            using K = ScriptEvent::Kind;
            K kind = command == "press"     ? K::Press
                     : command == "release" ? K::Release
                     : command == "rpress"  ? K::RightPress
                     : command == "close"   ? K::Close
                                            : K::RightRelease;
            events.push_back(event(kind));
        } else if (command == "shot") {
            std::string name = withoutComment(rest);
            // The name has to stay a single entry in the directory for shots.
            if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
                name == "..")
                fail("expected a plain name");
            ScriptEvent e = event(ScriptEvent::Kind::Shot);
            e.name = name;
            events.push_back(e);
        } else {
            fail("unknown command");
        }
    }
    // The time never goes back, so the list is already in order, and events of equal time keep the
    // script's order. A wait after the last event leaves no trace in it.
    return events;
}

}  // namespace brazzel
