// Hostile files: each data file of the game directory in every broken form that a player, a
// copy that broke off or a disk can leave there, with the game played through the screens
// that read it. Each row says what the player sees (the warnings, the error trap, a clamped
// value); the run must end by itself, without a crash or a hang, and leave every file as it
// was or at the size the game writes: brazzel.ini 1209 bytes or set aside as
// brazzel.ini.bad, brazzel.dat 210 bytes. A file of 2 GiB is never read whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/catalogue.h"
#include "files/delivered.h"
#include "files/helpfile.h"
#include "files/hiscore.h"
#include "files/pictures.h"
#include "files/sheets.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/numbers.h"
#include "scenario.h"
#include "unprivileged.h"

namespace brazzel::test {
namespace {

namespace fs = std::filesystem;

// How the file is broken.
enum class Form {
    Empty,
    Truncated,    // cut in half
    OneByteLong,  // a blank more at its end
    Sparse,       // extended to 2 GiB with a hole, which takes no room on the disk
    Directory,    // a directory of that name in its place
    Unreadable,   // no permission at all; the run drops to a user whom that stops
    OffsetPastEnd,
    NegativeHeight,
    ZeroWidth,
    Garbage,  // random bytes, as many as it had
    Edit,     // other bytes at given positions
};

// What the player does after the start, each from the main menu; the run ends with ENDE.
enum class Visit {
    Round,         // SPIEL, the atom bomb, the hiscore table after it
    Hiscore,       // HISCORE, a name typed if one is asked
    Help,          // HILFE, every section
    Setting,       // OPTIONEN, sound off
    Installation,  // OPTIONEN, the loose figure katze.bmp
    Removal,       // OPTIONEN, the last figure
};

struct Row {
    const char* name;
    std::string file;
    Form form;
    std::vector<Visit> visits;
    // What the player sees, in order: the screens ("menu", "round", "hiscore", "help",
    // "no help", "options"), each warning by its code (and the file it names), each error
    // trap by its message, and how the run ended.
    std::string seen;
    // The files that the game writes (at their fixed sizes) and those that it takes away;
    // every other file stays as it was.
    std::vector<std::string> changed{}, gone{};
    // Of an edit, the bytes put at each position (from 1); of a cut, how many bytes stay
    // (0: half of them).
    std::vector<std::pair<int32_t, std::string>> edits{};
    size_t keep = 0;
    bool positions = false;  // the round's target positions go into `seen`
};

constexpr int64_t kSparseLength = int64_t{2} << 30;
// Twice the virtual time of the longest row: a run still going then has hung.
constexpr double kLongestRun = 180;
constexpr double kLookSeconds = 0.05;
// More than the tables, sprite stores and pages of a run take; far less than a file of 2 GiB.
constexpr long kMostMemoryGrowthKb = 256 * 1024;

// The warnings by what they say in their message line: (code, text, x).
struct WarningText {
    int code;
    std::string_view text;
    int x;
};
constexpr WarningText kWarningTexts[] = {
    {0, "BRAZZEL KANN DIE HILFEDATEI", 157},
    {1, "BRAZZEL KANN DIESE DATEI NICHT FINDEN !", 10},
    {2, "DIESE DATEI IST KEINE BITMAP-GRAFIK !", 10},
    {3, "DIESE DATEI WURDE NICHT IM WINDOWS-BITMAP GESPEICHERT !", 10},
    {4, "DIESE DATEI HAT ZU VIELE BILDEBENEN !", 10},
    {5, "DIESE GRAFIK IST KEINE 4-BIT-GRAFIK !", 10},
    {6, "BRAZZEL KANN KEINE KOMPRIMIERTEN GRAFIKEN VERARBEITEN !", 10},
    {7, "DIESE GRAFIK IST ZU BREIT !", 10},
    {8, "DIESE GRAFIK IST ZU HOCH !", 10},
    {9, "ES SIND KEINE FIGUREN INSTALLIERT", 10},
    {10, "ES SIND KEINE LANDSCHAFTEN INSTALLIERT", 10},
    {11, "ES SIND WEDER LANDSCHAFTEN NOCH FIGUREN INSTALLIERT", 10},
    {12, "DIE HILFEDATEI BRAZZEL.HLP IST FEHLERHAFT", 73},
};
constexpr int kWarningY = 50;
constexpr std::string_view kSubstitutes = "BRAZZEL KANN DIE DATEI VISIERE.BMP NICHT FINDEN";

// Plays the game as a player who looks at the screen: each visit starts when the main menu
// stands, its keys follow what the screen shows, every warning and error trap is answered
// (a bitmap that stops the game with "S", the trap with "3"), and all that is seen goes
// into the log.
class Player {
   public:
    Player(HeadlessMachine& m, Program& p, const Row& row, const std::ostringstream& terminal)
        : m_(m), p_(p), row_(row), terminal_(terminal) {}

    void look() {
        if (m_.elapsed() > kLongestRun) {
            note("timeout");
            throw ProgramEnd{-1};
        }
        m_.at(m_.elapsed() + kLookSeconds, [this] { look(); });
        if (p_.inErrorTrap) return trap();
        if (p_.screen.visiblePage() == 1) return warning();
        const std::string screen = recognise();
        if (screen != shown_) {
            shown_ = screen;
            if (screen == "menu") {
                note(screen);
                menuWaiting_ = true;
                reached_.clear();
            } else if (!screen.empty() && reached_.insert(screen).second) {
                // Each screen once a visit: the help's contents come back after every
                // section, the options menu after every screen behind it.
                note(screen == "round" && row_.positions ? "round at " + positions() : screen);
                react(screen);
            }
        }
        if (menuWaiting_ && m_.elapsed() >= busyUntil_) {
            menuWaiting_ = false;
            nextVisit();
        }
    }

    std::string log;

   private:
    void note(const std::string& what) { log += (log.empty() ? "" : ", ") + what; }

    // The script lines from now on.
    void play(std::string_view script) {
        double last = 0;
        for (const ScriptEvent& e : parseScript(script)) {
            m_.at(m_.elapsed() + e.time, e);
            last = e.time;
        }
        busyUntil_ = m_.elapsed() + last + kLookSeconds;
    }

    bool shows(std::string_view text, int x, int y, Colours c) {
        return pageShows(p_, 0, text, x, y, c.main, c.shade);
    }
    // The frames of the six buttons, which no other screen has and which need no font.
    bool menuShown() {
        const Raster& s = p_.screen;
        for (int k = 1; k <= 6; ++k)
            if (s.pixel(0, 20, 50 * k - 10) != 15 || s.pixel(0, 130, 50 * k - 10) != 7)
                return false;
        return true;
    }

    // Whether the font sheet gave letters: without them every text would seem to stand
    // wherever the background does.
    bool fontRead() {
        for (const auto& glyph : p_.glyphs)
            for (int16_t v : glyph)
                if (v == kGlyphBody) return true;
        return false;
    }

    std::string recognise() {
        if (menuShown()) {
            roundMark_ = p_.game.roundStartTime;
            return "menu";
        }
        if (!fontRead()) return p_.game.roundStartTime != roundMark_ ? "round" : "";
        if (shows("HISCORE", 295, 10, kTitleColours))
            return shows("NIEMAND", 55, 80, kEntryColours) ? "hiscore of defaults" : "hiscore";
        if (p_.game.roundStartTime != roundMark_) return "round";
        if (shows("ESC  STARTBILDSCHIRM", 70, 240, kTitleColours)) return "help";
        if (shows("DIE DATEI BRAZZEL.HLP FEHLT", 50, 100, kMessageColours)) return "no help";
        if (shows("1  KOMMENTAR", 50, 60, kTitleColours)) return "options";
        return "";
    }

    std::string positions() {
        std::string out;
        for (int j = 0; j < kOpponents; ++j)
            out += (j ? " " : "") + decimal(p_.game.positions.x[j]) + "," +
                   decimal(p_.game.positions.y[j]);
        return out;
    }

    // Where the visit's button of the main menu is: SPIEL, HILFE, OPTIONEN, HISCORE.
    static int buttonY(Visit v) {
        switch (v) {
            case Visit::Round:
                return 40;
            case Visit::Help:
                return 90;
            case Visit::Hiscore:
                return 240;
            default:
                return 140;
        }
    }

    void nextVisit() {
        if (next_ == row_.visits.size()) {
            play("wait 0.1\nclick 60 290\nwait 0.5\nkey x\n");  // ENDE, and a key for the farewell
            return;
        }
        visit_ = row_.visits[next_++];
        play("wait 0.1\nclick 60 " + decimal(buttonY(visit_)) + "\n");
    }

    void react(const std::string& screen) {
        if (screen.rfind("hiscore", 0) == 0)
            play("wait 0.3\ntype ANNA\nkey ENTER\nwait 0.3\nkey x\n");
        if (screen == "no help") play("wait 0.3\nkey x\n");
        if (screen == "round") play("wait 0.5\nkey F5\n");
        if (screen == "help") {
            std::string keys = "wait 0.3\n";
            for (const HelpFile::Section& s : HelpFile::kSections)
                keys += std::string("key ") + s.key + "\nwait 0.3\nkey ESC\nwait 0.3\n";
            play(keys + "key ESC\n");
        }
        if (screen == "options") {
            if (visit_ == Visit::Setting)
                play("wait 0.2\nkey 3\nwait 0.2\nkey 2\nwait 0.2\nkey ENTER\nwait 0.3\nkey ESC\n");
            if (visit_ == Visit::Installation)
                play(
                    "wait 0.2\nkey 4\nwait 0.2\nkey 1\nwait 0.2\ntype KATZE\nkey ENTER\nwait 0.2\n"
                    "type MIEZE\nkey ENTER\nwait 0.3\nkey x\nwait 0.3\nkey ESC\n");
            if (visit_ == Visit::Removal)
                play(
                    "wait 0.2\nkey 5\nwait 0.2\nkey 1\nwait 0.2\nkey DOWN\nwait 0.2\nkey ENTER\n"
                    "wait 2.5\nkey ESC\n");
        }
    }

    void trap() {
        if (trapped_) return;
        trapped_ = true;
        // The terminal's last line says what went wrong.
        std::string said = terminal_.str();
        if (!said.empty() && said.back() == '\n') said.pop_back();
        said = said.substr(said.rfind('\n') + 1);
        const std::string prefix = "brazzel: run-time error: ";
        if (said.rfind(prefix, 0) == 0) said = said.substr(prefix.size());
        note("trap: " + said);
        p_.machine.keys().push(keys::character('3'));
    }

    void warning() {
        if (shown_ == "warning") return;
        shown_ = "warning";
        // Without letters no message can be told from another.
        std::string what = "warning ?";
        int code = -1;
        if (fontRead() && pageShows(p_, 1, kSubstitutes, 37, kWarningY, 1, 3)) what = "substitutes";
        for (const WarningText& w : kWarningTexts)
            if (fontRead() && what == "warning ?" &&
                pageShows(p_, 1, w.text, w.x, kWarningY, 1, 3)) {
                code = w.code;
                what = "warning " + decimal(code);
            }
        const bool stops = code == -1 ? what == "warning ?" : code >= 1 && code <= 8;
        const std::string file = upperCase(row_.file);
        if (stops && fontRead() && pageShows(p_, 1, file, 50, 30, 4, 2)) what += " " + file;
        note(what);
        // A picture that stops the game offers to end or to restart: end, through the
        // farewell screen; every other warning waits for a key.
        if (stops) {
            p_.machine.keys().push(keys::character('S'));
            play("wait 0.5\nkey x\n");
        } else {
            p_.machine.keys().push(keys::character('\r'));
        }
    }

    HeadlessMachine& m_;
    Program& p_;
    const Row& row_;
    const std::ostringstream& terminal_;
    std::string shown_;
    float roundMark_ = 0;
    size_t next_ = 0;
    Visit visit_ = Visit::Round;
    double busyUntil_ = 0;
    bool menuWaiting_ = false;
    std::set<std::string> reached_;
    bool trapped_ = false;
};

// The peak of this process's resident memory so far, in kB.
long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Plays the row's visits in `dir` as the program does from its start; what the player saw,
// and how much the peak memory grew if that was too much.
std::string play(const fs::path& dir, const Row& row) {
    const long memoryBefore = peakMemoryKb();
    HeadlessOptions o;
    o.directory = dir;
    o.seed = 1;
    HeadlessMachine machine(o, {});
    Program p(machine);
    std::ostringstream terminal;
    Player player(machine, p, row, terminal);
    machine.at(0, [&] { player.look(); });
    std::streambuf* before = std::cerr.rdbuf(terminal.rdbuf());
    std::string ending;
    try {
        runProgram(p);
    } catch (const ProgramEnd& end) {
        ending = end.status == 0 ? "end" : "end " + decimal(end.status);
    } catch (const Restart&) {
        ending = "restart";
    } catch (const std::exception& e) {
        ending = std::string("failure: ") + e.what();
    }
    std::cerr.rdbuf(before);
    std::string out = player.log;
    if (p.screen.inTextMode()) out += std::string(out.empty() ? "" : ", ") + "text mode";
    out += (out.empty() ? "" : ", ") + ending;
    const long growth = peakMemoryKb() - memoryBefore;
    if (growth > kMostMemoryGrowthKb) out += "; the peak memory grew by " + decimal(growth) + " kB";
    return out;
}

// A file as the check afterwards needs it: what it is, how long, and what it holds unless it
// is large; of a large one, the room it takes on the disk, which a write into it would grow.
struct Entry {
    bool directory = false;
    int64_t size = 0, disk = 0;
    std::string bytes;
    bool operator==(const Entry&) const = default;
};
constexpr int64_t kReadUpTo = 1 << 20;

std::map<std::string, Entry> entries(const fs::path& dir) {
    std::map<std::string, Entry> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        Entry entry;
        entry.directory = S_ISDIR(st.st_mode);
        if (!entry.directory) entry.size = st.st_size;
        if (entry.size > kReadUpTo) {
            entry.disk = int64_t{st.st_blocks} * 512;
        } else if (!entry.directory) {
            std::ifstream in(e.path(), std::ios::binary);
            entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        out[e.path().filename().string()] = std::move(entry);
    }
    return out;
}

// Whether a file that the game wrote has the size it writes: the catalogue 1209 bytes, none
// yet where a round opened it, or the size it had (a change keeps a file of another length
// at its length); the hiscore table 210.
bool fits(const std::string& name, const Entry& e, const std::map<std::string, Entry>& before) {
    if (name == kCatalogueName)
        return e.size == 0 || e.size == kCatalogueLength ||
               (before.count(name) && e.size == before.at(name).size);
    return name == kHiscoreName && e.size == kHiscoreLength;
}

// What differs from the row's account of the files: each file it names as written is there,
// changed and at its size, each it names as taken away is gone, and every other file is as
// it was.
std::string misfits(const std::map<std::string, Entry>& before,
                    const std::map<std::string, Entry>& after, const Row& row) {
    auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::set<std::string> names;
    for (const auto& entry : before) names.insert(entry.first);
    for (const auto& entry : after) names.insert(entry.first);
    std::string out;
    for (const std::string& name : names) {
        auto was = before.find(name), is = after.find(name);
        const bool kept = was != before.end(), there = is != after.end();
        if (listed(row.gone, name)) {
            if (there) out += "kept " + name + "; ";
        } else if (listed(row.changed, name)) {
            if (!there || (kept && was->second == is->second) || !fits(name, is->second, before))
                out += "wrote " + name + " as " +
                       (there ? decimal(static_cast<long>(is->second.size)) + " bytes" : "none") +
                       "; ";
        } else if (kept != there || (kept && was->second != is->second)) {
            out += (!there ? "took " : !kept ? "made " : "changed ") + name + "; ";
        }
    }
    return out;
}

// Two figures, one landscape and a hiscore table, with the delivered files, and a loose
// figure for the installation.
void makeGame(const fs::path& dir) {
    Harness h;
    copyGameFiles(h.dir);
    installContent(h, {"ANTON", "BERTA"}, {{"HAFEN", standardPositions()}});
    std::string table;
    for (int k = 1; k <= kHiscoreRows; ++k) {
        std::string name = "SPIELER " + decimal(k);
        name.resize(kHiscoreNameLength, ' ');
        table += name + zeroPadded(100 - 10 * k, 3) + ".00";
    }
    h.dir.write(kHiscoreName, table);
    h.dir.write("katze.bmp", figureBmp(3));
    for (const auto& e : fs::directory_iterator(h.dir.path()))
        fs::copy_file(e.path(), dir / e.path().filename());
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeInt32(const fs::path& file, size_t at, int32_t value) {
    std::string bytes = readAll(file);
    writeLE(bytes, at, static_cast<uint32_t>(value), 4);
    writeAll(file, bytes);
}

void breakFile(const fs::path& dir, const Row& row) {
    const fs::path file = dir / row.file;
    std::string bytes = readAll(file);
    switch (row.form) {
        case Form::Empty:
            writeAll(file, "");
            break;
        case Form::Truncated:
            writeAll(file, bytes.substr(0, row.keep ? row.keep : bytes.size() / 2));
            break;
        case Form::OneByteLong:
            writeAll(file, bytes + " ");
            break;
        case Form::Sparse: {
            const int fd = ::open(file.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::ftruncate(fd, kSparseLength), 0);
            ::close(fd);
            break;
        }
        case Form::Directory:
            fs::remove(file);
            fs::create_directory(file);
            break;
        case Form::Unreadable:
            break;  // once the directory is listed
        case Form::OffsetPastEnd:
            writeInt32(file, 10, static_cast<int32_t>(bytes.size() + 100));
            break;
        case Form::NegativeHeight:
            writeInt32(file, 22, -readInt32LE(bytes, 22));
            break;
        case Form::ZeroWidth:
            writeInt32(file, 18, 0);
            break;
        case Form::Garbage: {
            std::mt19937 random(7);
            for (char& c : bytes) c = static_cast<char>(random());
            writeAll(file, bytes);
            break;
        }
        case Form::Edit:
            for (const auto& [at, text] : row.edits)
                bytes.replace(static_cast<size_t>(at - 1), text.size(), text);
            writeAll(file, bytes);
            break;
    }
}

const std::string kIni = kCatalogueName, kDat = kHiscoreName, kHelp(kHelpText.name),
                  kFont(kFontSheet.name), kLogo(kLogoSheet.name), kCrosshairs(kCrosshairSheet.name),
                  kAlarm(kAlarmSheet.name), kFigure = figureFileName(2),
                  kBefore = landscapeFileName(1, kBeforePicture),
                  kAfter = landscapeFileName(1, kAfterPicture);
using V = Visit;
using F = Form;

// What the player sees most often: a round to its end and the hiscore table after it; the
// end through ENDE.
const std::string kPlayed = "menu, round, hiscore, menu, end";
const std::string kStartOnly = "menu, end";

const Row kRows[] = {
    // The catalogue. An empty one is as none; a round opens it and so makes it anew, empty.
    // One of any other length than 1209 is neither read nor reported and keeps its length.
    // The counts are read by the rule of the round, where one outside 0..20 means none.
    {.name = "CatalogueEmpty",
     .file = kIni,
     .form = F::Empty,
     .visits = {V::Round, V::Setting},
     .seen = "warning 11, menu, warning 9, menu, options, menu, end",
     .changed = {kIni}},
    {.name = "CatalogueTruncated",
     .file = kIni,
     .form = F::Truncated,
     .visits = {V::Round, V::Setting},
     .seen = "menu, round, hiscore, menu, options, menu, end",
     .changed = {kIni}},
    {.name = "CatalogueOneByteLong",
     .file = kIni,
     .form = F::OneByteLong,
     .visits = {V::Setting},
     .seen = "menu, options, menu, end",
     .changed = {kIni}},
    // The setting goes into its first block in place: a file this large is compared by its
    // size and its blocks on the disk, which that keeps.
    {.name = "CatalogueSparse",
     .file = kIni,
     .form = F::Sparse,
     .visits = {V::Round, V::Setting},
     .seen = "menu, round, hiscore, menu, options, menu, end"},
    {"CatalogueDirectory",
     kIni,
     F::Directory,
     {V::Round},
     "trap: Path/File access error (brazzel.ini): Is a directory, end"},
    {"CatalogueUnreadable",
     kIni,
     F::Unreadable,
     {V::Round},
     "trap: Path/File access error (brazzel.ini): Permission denied, end"},
    {.name = "CatalogueFigureCount99",
     .file = kIni,
     .form = F::Edit,
     .visits = {V::Round, V::Installation},
     // The installation takes the count as 0 too, and refuses figur1.bmp as taken.
     .seen = "warning 9, menu, warning 9, menu, options, menu, end",
     .edits = {{kFigureCountField.position, "99"}}},
    {.name = "CatalogueLandscapeCountMinus5",
     .file = kIni,
     .form = F::Edit,
     .visits = {V::Round},
     .seen = "warning 10, menu, warning 10, menu, end",
     .edits = {{kLandscapeCountField.position, "-5"}}},
    {.name = "CatalogueFigureCountAb",
     .file = kIni,
     .form = F::Edit,
     .visits = {V::Round, V::Removal},
     .seen = "warning 9, menu, warning 9, menu, options, menu, end",
     .edits = {{kFigureCountField.position, "ab"}}},
    // Each count by itself: "2 " is 2 and "0 " is 0, never 20.
    {.name = "CatalogueCounts2And0",
     .file = kIni,
     .form = F::Edit,
     .visits = {V::Round},
     .seen = "warning 10, menu, warning 10, menu, end",
     .edits = {{kFigureCountField.position, "2 0 "}}},
    // A game time of 0: the round is over at its first pass.
    {.name = "CatalogueGameTimeAb",
     .file = kIni,
     .form = F::Edit,
     .visits = {V::Round},
     .seen = kPlayed,
     .edits = {{kGameTimeField.position, "ab "}}},
    {.name = "CatalogueGameTimeOverflow",
     .file = kIni,
     .form = F::Edit,
     .visits = {},
     .seen = "trap: Overflow (brazzel.ini, game time): \"9E9\" is beyond the 16-bit integers, end",
     .edits = {{kGameTimeField.position, "9E9"}}},
    // Clamped into the playfield: X to 5..585, Y (the figure's bottom line) to 126..346.
    {.name = "CataloguePositionsOutsideThePage",
     .file = kIni,
     .form = F::Edit,
     .visits = {V::Round},
     .seen = "menu, round at 585,346 5,126 585,346 5,126 5,346, hiscore, menu, end",
     .edits = {{landscapePositionsPosition(1),
                std::string("999999-99-991E51E5ab \0\0\0-1E9E9", 30)}},
     .positions = true},
    {.name = "CatalogueZeroBytesInNames",
     .file = kIni,
     .form = F::Edit,
     .visits = {V::Round, V::Removal},
     .seen = "menu, round, hiscore, menu, options, menu, end",
     .changed = {kIni},
     .gone = {kFigure},
     .edits = {{figureRecordPosition(1), std::string("AN\0ON\0\0\0\0\0\0\0\0\0\0B", 16)},
               {landscapeRecordPosition(1), std::string("\0HA\0EN", 6)}}},
    // The hiscore table. Of any other length it shows as ten default rows, which replace it.
    {.name = "HiscoreEmpty",
     .file = kDat,
     .form = F::Empty,
     .visits = {V::Hiscore},
     .seen = "menu, hiscore of defaults, menu, end",
     .changed = {kDat}},
    {.name = "HiscoreTruncated",
     .file = kDat,
     .form = F::Truncated,
     .visits = {V::Hiscore},
     .seen = "menu, hiscore of defaults, menu, end",
     .changed = {kDat}},
    {.name = "HiscoreOneByteLong",
     .file = kDat,
     .form = F::OneByteLong,
     .visits = {V::Hiscore},
     .seen = "menu, hiscore of defaults, menu, end",
     .changed = {kDat}},
    {.name = "HiscoreSparse",
     .file = kDat,
     .form = F::Sparse,
     .visits = {V::Hiscore},
     .seen = "menu, hiscore of defaults, menu, end",
     .changed = {kDat}},
    {"HiscoreDirectory",
     kDat,
     F::Directory,
     {V::Round, V::Hiscore},
     "menu, round, trap: Path/File access error (brazzel.dat): Is a directory, end"},
    {"HiscoreUnreadable",
     kDat,
     F::Unreadable,
     {V::Hiscore},
     "menu, trap: Path/File access error (brazzel.dat): Permission denied, end"},
    {.name = "HiscoreZeroBytesInNames",
     .file = kDat,
     .form = F::Edit,
     .visits = {V::Hiscore},
     .seen = "menu, hiscore, menu, end",
     .edits = {{kHiscoreRecordLength + 1, std::string(kHiscoreNameLength, '\0')}}},
    // A score of zero bytes sorts below "000.00": the result of 0 goes in above it.
    {.name = "HiscoreZeroBytesInAScore",
     .file = kDat,
     .form = F::Edit,
     .visits = {V::Hiscore},
     .seen = "menu, hiscore, menu, end",
     .changed = {kDat},
     .edits = {{4 * kHiscoreRecordLength + kHiscoreNameLength + 1, std::string(3, '\0')}}},
    // The help file: its length is checked at the start.
    {.name = "HelpEmpty",
     .file = kHelp,
     .form = F::Empty,
     .visits = {V::Help},
     .seen = "warning 0, menu, no help, menu, end",
     .gone = {kHelp}},
    {"HelpTruncated", kHelp, F::Truncated, {V::Help}, "warning 12, menu, help, menu, end"},
    {"HelpOneByteLong", kHelp, F::OneByteLong, {V::Help}, "warning 12, menu, help, menu, end"},
    {"HelpSparse", kHelp, F::Sparse, {V::Help}, "warning 12, menu, help, menu, end"},
    {"HelpDirectory",
     kHelp,
     F::Directory,
     {V::Help},
     "trap: Path/File access error (brazzel.hlp): Is a directory, end"},
    {"HelpUnreadable",
     kHelp,
     F::Unreadable,
     {V::Help},
     "trap: Path/File access error (brazzel.hlp): Permission denied, end"},
    {"HelpGarbage", kHelp, F::Garbage, {V::Help}, "menu, help, menu, end"},
    // The font sheet. Missing or no bitmap, it ends the game with a message in text mode; a
    // sheet that draws nothing leaves the letters blank, and the game goes on without text.
    {"FontEmpty", kFont, F::Empty, {}, "text mode, end"},
    {"FontTruncated", kFont, F::Truncated, {V::Help}, "menu, help, menu, end"},
    {"FontOneByteLong", kFont, F::OneByteLong, {V::Help}, "menu, help, menu, end"},
    {"FontSparse", kFont, F::Sparse, {}, kStartOnly},
    {"FontDirectory",
     kFont,
     F::Directory,
     {},
     "trap: Path/File access error (schrift1.bmp): Is a directory, end"},
    {"FontUnreadable",
     kFont,
     F::Unreadable,
     {},
     "trap: Path/File access error (schrift1.bmp): Permission denied, end"},
    {"FontOffsetPastEnd", kFont, F::OffsetPastEnd, {}, kStartOnly},
    {"FontNegativeHeight", kFont, F::NegativeHeight, {}, kStartOnly},
    {"FontZeroWidth", kFont, F::ZeroWidth, {}, kStartOnly},
    // The logo. Missing, it is a warning that offers to end or to restart.
    {.name = "LogoEmpty",
     .file = kLogo,
     .form = F::Empty,
     .visits = {},
     .seen = "warning 1 SCHRIFT2.BMP, end",
     .gone = {kLogo}},
    {"LogoTruncated", kLogo, F::Truncated, {}, kStartOnly},
    {"LogoSparse", kLogo, F::Sparse, {}, kStartOnly},
    {"LogoDirectory",
     kLogo,
     F::Directory,
     {},
     "trap: Path/File access error (schrift2.bmp): Is a directory, end"},
    {"LogoUnreadable",
     kLogo,
     F::Unreadable,
     {},
     "trap: Path/File access error (schrift2.bmp): Permission denied, end"},
    {"LogoNegativeHeight", kLogo, F::NegativeHeight, {}, kStartOnly},
    // The pointer and the crosshairs: missing, boxes stand in for them.
    {.name = "CrosshairsEmpty",
     .file = kCrosshairs,
     .form = F::Empty,
     .visits = {V::Round},
     .seen = "substitutes, menu, round, hiscore, menu, end",
     .gone = {kCrosshairs}},
    {"CrosshairsTruncated", kCrosshairs, F::Truncated, {V::Round}, kPlayed},
    {"CrosshairsSparse", kCrosshairs, F::Sparse, {V::Round}, kPlayed},
    {"CrosshairsDirectory",
     kCrosshairs,
     F::Directory,
     {},
     "trap: Path/File access error (visiere.bmp): Is a directory, end"},
    {"CrosshairsUnreadable",
     kCrosshairs,
     F::Unreadable,
     {},
     "trap: Path/File access error (visiere.bmp): Permission denied, end"},
    {"CrosshairsOffsetPastEnd", kCrosshairs, F::OffsetPastEnd, {V::Round}, kPlayed},
    // The alarm frames, which the atom bomb shows.
    {.name = "AlarmEmpty",
     .file = kAlarm,
     .form = F::Empty,
     .visits = {},
     .seen = "warning 1 ALARM.BMP, end",
     .gone = {kAlarm}},
    {"AlarmTruncated", kAlarm, F::Truncated, {V::Round}, kPlayed},
    {"AlarmSparse", kAlarm, F::Sparse, {V::Round}, kPlayed},
    {"AlarmDirectory",
     kAlarm,
     F::Directory,
     {},
     "trap: Path/File access error (alarm.bmp): Is a directory, end"},
    {"AlarmUnreadable",
     kAlarm,
     F::Unreadable,
     {},
     "trap: Path/File access error (alarm.bmp): Permission denied, end"},
    {"AlarmZeroWidth", kAlarm, F::ZeroWidth, {V::Round}, kPlayed},
    // An installed figure, in a round and in the removal. An empty one is taken away with
    // its warning; the removal takes out one that cannot be read.
    {.name = "FigureEmpty",
     .file = kFigure,
     .form = F::Empty,
     .visits = {V::Round},
     .seen = "menu, warning 1 FIGUR2.BMP, end",
     .gone = {kFigure}},
    {.name = "FigureCutInItsHeader",
     .file = kFigure,
     .form = F::Truncated,
     .visits = {V::Round},
     .seen = "menu, warning 5 FIGUR2.BMP, end",
     .keep = 28},  // up to the bits per pixel
    {"FigureTruncated", kFigure, F::Truncated, {V::Round}, kPlayed},
    {"FigureOneByteLong", kFigure, F::OneByteLong, {V::Round}, kPlayed},
    {.name = "FigureSparse",
     .file = kFigure,
     .form = F::Sparse,
     .visits = {V::Round, V::Removal},
     .seen = "menu, round, hiscore, menu, options, menu, end",
     .changed = {kIni},
     .gone = {kFigure}},
    // The catalogue is stored before the picture goes, and stored back when it cannot.
    {"FigureDirectory",
     kFigure,
     F::Directory,
     {V::Removal, V::Round},
     "menu, options, trap: Path/File access error (figur2.bmp): Is a directory, end"},
    {"FigureUnreadable",
     kFigure,
     F::Unreadable,
     {V::Round},
     "menu, trap: Path/File access error (figur2.bmp): Permission denied, end"},
    {.name = "FigureUnreadableRemoved",
     .file = kFigure,
     .form = F::Unreadable,
     .visits = {V::Removal, V::Round},
     .seen = "menu, options, menu, round, hiscore, menu, end",
     .changed = {kIni},
     .gone = {kFigure}},
    {"FigureOffsetPastEnd", kFigure, F::OffsetPastEnd, {V::Round}, kPlayed},
    {"FigureNegativeHeight", kFigure, F::NegativeHeight, {V::Round}, kPlayed},
    {"FigureZeroWidth", kFigure, F::ZeroWidth, {V::Round}, kPlayed},
    // An installed landscape: the picture before the explosion and the one after it.
    {.name = "LandscapeBeforeEmpty",
     .file = kBefore,
     .form = F::Empty,
     .visits = {V::Round},
     .seen = "menu, warning 1 LAND1A.BMP, end",
     .gone = {kBefore}},
    {"LandscapeBeforeTruncated", kBefore, F::Truncated, {V::Round}, kPlayed},
    {"LandscapeBeforeSparse", kBefore, F::Sparse, {V::Round}, kPlayed},
    {"LandscapeBeforeDirectory",
     kBefore,
     F::Directory,
     {V::Round},
     "menu, trap: Path/File access error (land1a.bmp): Is a directory, end"},
    {"LandscapeBeforeUnreadable",
     kBefore,
     F::Unreadable,
     {V::Round},
     "menu, trap: Path/File access error (land1a.bmp): Permission denied, end"},
    {"LandscapeBeforeOffsetPastEnd", kBefore, F::OffsetPastEnd, {V::Round}, kPlayed},
    {.name = "LandscapeAfterEmpty",
     .file = kAfter,
     .form = F::Empty,
     .visits = {V::Round},
     .seen = "menu, warning 1 LAND1B.BMP, end",
     .gone = {kAfter}},
    {"LandscapeAfterSparse", kAfter, F::Sparse, {V::Round}, kPlayed},
    {"LandscapeAfterDirectory",
     kAfter,
     F::Directory,
     {V::Round},
     "menu, trap: Path/File access error (land1b.bmp): Is a directory, end"},
    {"LandscapeAfterNegativeHeight", kAfter, F::NegativeHeight, {V::Round}, kPlayed},
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class HostileFiles : public ::testing::TestWithParam<Row> {};

TEST_P(HostileFiles, TheGameDoesWhatItSetsAndLeavesEveryFileAsItWasOrAtItsSize) {
    const Row& row = GetParam();
    TempDir dir;
    makeGame(dir.path());
    breakFile(dir.path(), row);
    const auto before = entries(dir.path());

    std::string seen;
    if (row.form == Form::Unreadable) {
        // The others may all read and write, as the game's owner would.
        fs::permissions(dir.path(), fs::perms::all);
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::permissions(e.path(), fs::perms(0666));
        fs::permissions(dir.path() / row.file, fs::perms::none);
        const UnprivilegedRun run =
            runUnprivileged(dir.path() / row.file, [&] { return play(dir.path(), row); });
        std::error_code gone;  // the removal may have taken it
        fs::permissions(dir.path() / row.file, fs::perms(0644), gone);
        if (!run.ran) GTEST_SKIP() << run.skipped;
        seen = run.report;
    } else {
        seen = play(dir.path(), row);
    }
    EXPECT_EQ(seen, row.seen);
    EXPECT_EQ(misfits(before, entries(dir.path()), row), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileFiles, ::testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brazzel::test
