/*
 * Turns a table of option rows into three things: a parsed command line, the usage lines and the
 * option list of the help text. Each row carries its own action, which writes into the
 * MachineOptions the table was built for and answers with an error text, empty when all went well.
 * Reading takes two stages: the arguments are applied one by one from left to right, then the
 * options that were given are checked against each other. The options may therefore already be
 * changed when an error comes back.
 */
#include "shell/commandline.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace brazzel {

const char kScriptHelp[] =
    "Script lines (times in virtual seconds, '#' starts a comment):\n"
    "  wait S | key K | type TEXT | move X Y | press | release | rpress | rrelease\n"
    "  click X Y | shot NAME | close\n"
    "K is a character or ENTER ESC BACKSPACE SPACE UP DOWN LEFT RIGHT F1..F12; each key of\n"
    "'type' takes one frame (1/60 s), and 'click' releases one frame after the press;\n"
    "'close' does what closing the window does. A wait lasts at most a day.\n";

namespace {

// --help wraps its usage lines before this column and starts the text of an option here.
constexpr size_t kUsageWidth = 88;
constexpr size_t kHelpColumn = 20;

// The whole text must be consumed, so "12x" fails at the 'x'. Empty text needs its own test,
// because strtol then stops on the terminating zero and would look successful with 0.
bool wholeNumber(const std::string& text, long& n) {
    char* end = nullptr;
    n = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0';
}

// Accepts single digits too: "1:2:3" gives 3600 + 120 + 3 = 3723. The peek refuses anything after
// the seconds, even a blank. On failure `seconds` keeps its old value.
bool parseTime(const std::string& text, double& seconds) {
    int h = 0, m = 0, s = 0;
    char c1 = 0, c2 = 0;
    std::istringstream in(text);
    if (!(in >> h >> c1 >> m >> c2 >> s) || c1 != ':' || c2 != ':' || h < 0 || h > 23 || m < 0 ||
        m > 59 || s < 0 || s > 59 || in.peek() != EOF)
        return false;
    seconds = h * 3600.0 + m * 60.0 + s;
    return true;
}

// What an option that names a file does, and one that is a switch.
std::function<std::string(const std::string&)> path(std::filesystem::path& into) {
    // The action holds a reference to the option field, so the MachineOptions must outlive every
    // table built from it.
    return [&into](const std::string& v) {
        into = v;
        return std::string();
    };
}
std::function<std::string(const std::string&)> flag(bool& into) {
    // The argument is ignored: a row without a value name is applied with an empty string.
    return [&into](const std::string&) {
        into = true;
        return std::string();
    };
}

}  // namespace

// Only an exact name matches, so "--scale=2" is not found. The result points into `rows`, which
// must stay unchanged while it is in use.
const OptionRow* findOption(const OptionTable& rows, std::string_view name) {
    for (const OptionRow& row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

// The order of the rows is the order in the usage lines and the option list. What follows the
// action is, in turn, the way the option chooses, the option it needs, one that serves instead,
// and a blank-separated list of those it refuses.
OptionTable machineOptionRows(MachineOptions& o) {
    return {
        {"--fullscreen", "", "start in full screen", kInWindow, flag(o.fullscreen)},
        {"--scale", "N", "window of N times 640 x 480", kInWindow,
         [&o](const std::string& v) {
             long n = 0;
             if (!wholeNumber(v, n)) return std::string("--scale wants a whole number");
             // The range is tested on the long, before the narrowing to int; it also catches the
             // limits that strtol returns for a number too large.
             if (n < 1 || n > 16) return std::string("--scale wants 1..16");
             o.scale = static_cast<int>(n);
             return std::string();
         }},
        {"--no-aspect", "", "square pixels instead of the 4:3 monitor of the original", kInWindow,
         flag(o.squarePixels)},
        {"--renderer", "surface|texture",
         "how the picture reaches the window: scaled by the game into the\n"
         "window's surface, or by the renderer from a texture (default: the\n"
         "surface where the renderer is not accelerated)",
         kInWindow,
         [&o](const std::string& v) {
             if (v == "surface")
                 o.presentPath = PresentPath::Surface;
             else if (v == "texture")
                 o.presentPath = PresentPath::Texture;
             else
                 return std::string("--renderer wants surface or texture");
             return std::string();
         }},
        {"--verbose", "", "say which way the picture takes, and why", kInWindow, flag(o.verbose)},
        {"--headless", "", "no window and no sound: play the script FILE in virtual time",
         kHeadless, flag(o.headless), kHeadless, "--script", "--replay"},
        {"--script", "FILE", "the script that a headless run plays (see below)", kHeadless,
         path(o.script)},
        {"--seed", "N", "fix the random generator", kHeadless,
         [&o](const std::string& v) {
             long n = 0;
             if (!wholeNumber(v, n)) return std::string("--seed wants a whole number");
             o.seed = static_cast<double>(n);
             return std::string();
         }},
        {"--time", "HH:MM:SS", "the virtual clock's time of day at the start (default 12:00:00)",
         kHeadless,
         [&o](const std::string& v) {
             return parseTime(v, o.startTime) ? std::string() : "--time wants HH:MM:SS";
         }},
        {"--shots", "DIR",
         "where the script's 'shot NAME' lines write NAME.png; a replay takes\n"
         "NNNN.png at every screen change",
         kHeadless, path(o.shots)},
        {"--wav", "FILE", "write all speaker output as 44.1 kHz mono WAV", kHeadless, path(o.wav)},
        {"--record", "FILE", "record the play into FILE, to play it back exactly with --replay",
         kInWindow | kHeadless, path(o.record)},
        {"--replay",
         "FILE",
         "play the recording FILE back, in a window at its pace (SPACE pauses,\n"
         "RIGHT shows one more frame, ESC ends) or with --headless as fast as\n"
         "it goes; what it writes stays in memory",
         kInWindow | kHeadless,
         path(o.replay),
         0,
         {},
         {},
         "--script --seed --time --record"},
    };
}

OptionTable gameOptionRows(MachineOptions& o) {
    OptionTable rows{{"--dir", "DIR",
                      "the directory of the game's files; for --replay an empty one, which\n"
                      "keeps what the replay wrote",
                      kInWindow | kHeadless, [&o](const std::string& v) {
                          o.dir = v;
                          // Kept apart from the path, so that a directory that was named can be
                          // told from a default.
                          o.dirGiven = true;
                          return std::string();
                      }}};
    for (OptionRow& row : machineOptionRows(o)) rows.push_back(std::move(row));
    return rows;
}

// On failure `error` is set and the line returned is incomplete. With no option applied and no
// failure `error` is not touched, so the caller passes it in empty.
CommandLine readCommandLine(const std::vector<std::string>& args, const OptionTable& rows,
                            bool takesOperands, std::string& error) {
    CommandLine line;
    std::vector<const OptionRow*> given;
    auto isGiven = [&](std::string_view name) {
        return std::any_of(given.begin(), given.end(),
                           [name](const OptionRow* r) { return r->name == name; });
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help and version end the reading at once: later arguments are not looked at and the
        // rules between options are not checked. An error further left still comes first.
        if (a == "--help" || a == "-h") {
            line.ask = CommandLine::Ask::Help;
            return line;
        }
        if (a == "--version") {
            line.ask = CommandLine::Ask::Version;
            return line;
        }
        const OptionRow* row = findOption(rows, a);
        // An empty argument counts as an operand, while a lone "-" does not and is reported as
        // unknown.
        if (!row && takesOperands && (a.empty() || a[0] != '-')) {
            line.operands.push_back(a);
            continue;
        }
        if (!row) {
            error = (takesOperands ? "unknown option '" : "unknown argument '") + a + "'";
            return line;
        }
        std::string value;
        if (!row->value.empty()) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return line;
            }
            // The next argument is taken whatever it looks like, which lets "--seed -5" through;
            // "--wav --headless" names a file "--headless".
            value = args[++i];
        }
        error = row->apply(value);
        if (!error.empty()) return line;
        // A repeated option is applied again, so its last value holds, but it is listed once.
        // Listed twice, "--headless" would be reported below as not going with itself.
        if (!isGiven(row->name)) given.push_back(row);
    }

    const OptionRow* chooser = nullptr;
    for (const OptionRow* row : given) {
        if (!row->chooses) continue;
        if (chooser) {
            error = std::string(row->name) + " does not go with " + std::string(chooser->name);
            return line;
        }
        chooser = row;
    }
    // Without an option that chooses a way, the run is in a window.
    line.way = chooser ? chooser->chooses : kInWindow;
    for (const OptionRow* row : given) {
        if (row->ways & line.way) continue;
        if (chooser) {
            error = std::string(row->name) + " does not go with " + std::string(chooser->name);
            return line;
        }
        // No way was chosen, so the message names the option that would allow this one: "--seed 5"
        // alone gives "--seed goes with --headless".
        for (const OptionRow& other : rows)
            if (other.chooses & row->ways) {
                error = std::string(row->name) + " goes with " + std::string(other.name);
                return line;
            }
    }
    for (const OptionRow* row : given) {
        if (row->needs.empty() || isGiven(row->needs)) continue;
        if (!row->instead.empty() && isGiven(row->instead)) continue;
        // Adds the value name for the message, as in "--headless needs --script FILE or --replay
        // FILE".
        auto named = [&](std::string_view name) {
            const OptionRow* other = findOption(rows, name);
            std::string text(name);
            if (other && !other->value.empty()) text.append(" ").append(other->value);
            return text;
        };
        error = std::string(row->name) + " needs " + named(row->needs);
        if (!row->instead.empty()) error += " or " + named(row->instead);
        return line;
    }
    for (const OptionRow* row : given) {
        // Every given option's list is looked at, so a pair need stand in only one of the two
        // rows: "--headless --replay F --seed 5" fails through the list of "--replay".
        std::istringstream refused{std::string(row->refuses)};
        for (std::string name; refused >> name;)
            if (isGiven(name)) {
                error = std::string(row->name) + " does not go with " + name;
                return line;
            }
    }
    return line;
}

// Writes one usage entry for each way: the option that chooses it, the option that one needs, the
// others allowed there in brackets, then the operands.
std::string usageLines(std::string_view program, const OptionTable& rows,
                       const std::vector<std::pair<unsigned, std::string_view>>& ways) {
    const std::string indent(std::string("usage: ").size() + program.size() + 1, ' ');
    auto word = [](const OptionRow& row) {
        return row.value.empty() ? std::string(row.name)
                                 : std::string(row.name) + " " + std::string(row.value);
    };
    std::string text;
    for (const auto& [way, operands] : ways) {
        std::vector<std::string> words;
        std::string_view needed;
        for (const OptionRow& row : rows)
            if (row.chooses == way) words.push_back(word(row)), needed = row.needs;
        if (const OptionRow* row = needed.empty() ? nullptr : findOption(rows, needed))
            words.push_back(word(*row));
        // The needed option already stands without brackets and is left out here; its alternative
        // still appears as optional.
        for (const OptionRow& row : rows)
            if ((row.ways & way) && !row.chooses && row.name != needed)
                words.push_back(std::string("[").append(word(row)).append("]"));
        if (!operands.empty()) words.emplace_back(operands);
        std::string current = text.empty() ? "usage: " : "       ";
        current.append(program);
        for (const std::string& w : words) {
            // An option and its value are one word here, so a line break never parts them.
            if (current.size() + 1 + w.size() > kUsageWidth) {
                text += current + "\n";
                // One blank short, because each word brings its own: with a four-letter program
                // name, words start at column 12 on every line.
                current = indent.substr(0, indent.size() - 1);
            }
            current += " " + w;
        }
        text += current + "\n";
    }
    return text + "       " + std::string(program) + " --help | --version\n";
}

std::string optionLines(const OptionTable& rows) {
    std::string text;
    for (const OptionRow& row : rows) {
        std::string line = std::string("  ").append(row.name);
        if (!row.value.empty()) line.append(" ").append(row.value);
        // At least two blanks must part the option from its text. "  --time HH:MM:SS" has 17
        // characters and fits in 20; "--renderer surface|texture" comes to 28 with its indent, so
        // its text starts on the next line.
        if (line.size() + 2 <= kHelpColumn)
            line.resize(kHelpColumn, ' ');
        else
            line += "\n" + std::string(kHelpColumn, ' ');
        std::string_view help = row.help;
        // Each line break inside the help text is followed by the indent, which keeps the text in
        // its column; the last piece is added after the loop.
        for (size_t end; (end = help.find('\n')) != std::string_view::npos;
             help.remove_prefix(end + 1))
            line += std::string(help.substr(0, end)) + "\n" + std::string(kHelpColumn, ' ');
        text += line + std::string(help) + "\n";
    }
    return text;
}

// Does not return. std::exit skips the destructors of the callers' local objects, so nothing may
// depend on those.
void usageError(std::string_view program, const std::string& message) {
    std::cerr << program << ": " << message << "\n"
              << "Try '" << program << " --help'.\n";
    std::exit(1);
}

}  // namespace brazzel
