// The programs' command lines: which options go together, what a wrong one says, and what
// the options set.
#include "shell/commandline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace brazzel {
namespace {

// Runs argument lists through the parser and holds it to the exact wording of its refusals, to the
// values it sets and to the help text made from the same option rows. The refusal tests share this
// helper: it parses into fresh options, so no case affects the next, and returns the error text,
// where an empty string means the line was accepted. Later tests look at the options themselves
// and at the usage and option lines, and, where the game's folder is defined at build time, at the
// exit status and error output of a real program.
std::string refusal(const std::vector<std::string>& args) {
    MachineOptions o;
    std::string error;
    readCommandLine(args, gameOptionRows(o), false, error);
    return error;
}

TEST(CommandLine, RefusesWhatDoesNotGoTogetherInOneLineThatNamesBoth) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The texts are compared whole, so a line with two faults also fixes which one is told: with
    // --headless, --fullscreen is named and --scale is not. Limits are tried from both sides:
    // scale 16 passes and 17 is refused, 23:59:59 passes and 24:00:00 is refused.
    const Case cases[] = {
        {{"--time", "10:00:00", "--dir", "D"}, "--time goes with --headless"},
        {{"--headless", "--fullscreen", "--scale", "3"},
         "--fullscreen does not go with --headless"},
        {{"--seed", "3"}, "--seed goes with --headless"},
        {{"--fullscreen", "--wav", "w.wav"}, "--wav goes with --headless"},
        {{"--headless", "--script", "s", "--renderer", "surface"},
         "--renderer does not go with --headless"},
        {{"--headless"}, "--headless needs --script FILE or --replay FILE"},
        {{"--headless", "--replay", "r", "--seed", "1"}, "--replay does not go with --seed"},
        {{"--replay", "r", "--record", "s"}, "--replay does not go with --record"},
        {{"--replay", "r", "--shots", "x"}, "--shots goes with --headless"},
        {{"--headless", "--replay", "r", "--dir", "D", "--shots", "x", "--wav", "y"}, ""},
        {{"--scale", "17"}, "--scale wants 1..16"},
        {{"--scale", "2x"}, "--scale wants a whole number"},
        {{"--time", "24:00:00"}, "--time wants HH:MM:SS"},
        {{"--renderer", "fast"}, "--renderer wants surface or texture"},
        {{"--renderer"}, "--renderer needs a value"},
        {{"--frobnicate"}, "unknown argument '--frobnicate'"},
        {{"game"}, "unknown argument 'game'"},
        {{"--dir", "D", "--fullscreen", "--scale", "16", "--no-aspect", "--renderer", "texture",
          "--verbose"},
         ""},
        {{"--headless", "--script", "s", "--dir", "D", "--seed", "-4", "--time", "23:59:59",
          "--shots", "x", "--wav", "y"},
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.args), c.error) << testing::PrintToString(c.args);
}

// Every pair of the game's options, with a value that each takes: a window's option and a
// headless one never go together, and the refusal names the window's option and --headless,
// which the headless one stands for.
TEST(CommandLine, EveryPairOfAWindowAndAHeadlessOptionIsRefused) {
    // Each entry is an option followed by its value, if it takes one, so element 0 is the name the
    // refusal must show.
    const std::vector<std::vector<std::string>> window = {{"--fullscreen"},
                                                          {"--scale", "2"},
                                                          {"--no-aspect"},
                                                          {"--renderer", "surface"},
                                                          {"--verbose"}};
    const std::vector<std::vector<std::string>> headless = {{"--script", "s"},
                                                            {"--seed", "1"},
                                                            {"--time", "01:02:03"},
                                                            {"--shots", "d"},
                                                            {"--wav", "w"}};
    const std::vector<std::vector<std::string>> either = {{"--dir", "D"}};
    // The shortest headless line that is accepted, since --headless alone is refused for want of a
    // script or replay.
    const std::vector<std::string> run = {"--headless", "--script", "s"};
    // Takes the first list by value, so the shared lists stay unchanged and calls can be nested.
    auto line = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    for (const auto& w : window) {
        EXPECT_EQ(refusal(line(run, w)), w[0] + " does not go with --headless");
        for (const auto& h : headless) {
            // For --seed and --fullscreen the line is --headless --script s --seed 1 --fullscreen,
            // and the window's option is still the one named.
            const std::string said = refusal(line(line(run, h), w));
            EXPECT_EQ(said, w[0] + " does not go with --headless") << h[0];
            EXPECT_EQ(said.find('\n'), std::string::npos);
        }
        for (const auto& h : headless) {
            // Without --headless the blame moves to the headless option. That wording is checked
            // here for the other four, not for --script.
            if (h[0] == "--script") continue;
            EXPECT_EQ(refusal(line(w, h)), h[0] + " goes with --headless");
        }
        for (const auto& e : either) EXPECT_EQ(refusal(line(w, e)), "") << w[0] << " " << e[0];
        // The inner loop also meets the option itself, so giving the same one twice must be
        // accepted.
        for (const auto& other : window) EXPECT_EQ(refusal(line(w, other)), "");
    }
    for (const auto& h : headless) {
        for (const auto& other : headless) EXPECT_EQ(refusal(line(line(run, h), other)), "");
        for (const auto& e : either) EXPECT_EQ(refusal(line(line(run, h), e)), "");
    }
}

TEST(CommandLine, TheOptionsSetWhatTheyName) {
    MachineOptions o;
    std::string error;
    // The parser is handed only the rows, yet the checks below read o: the rows tie each option to
    // its field, so o must outlive them.
    const CommandLine line =
        readCommandLine({"--headless", "--script", "s.txt", "--dir", "D", "--seed", "7", "--time",
                         "00:01:02", "--shots", "shots", "--wav", "out.wav"},
                        gameOptionRows(o), false, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(line.way, kHeadless);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.dir, "D");
    EXPECT_EQ(o.seed, 7.0);
    // The time becomes seconds since midnight: 0 * 3600 + 1 * 60 + 2 = 62.
    EXPECT_EQ(o.startTime, 62.0);
    EXPECT_EQ(o.shots, "shots");
    EXPECT_EQ(o.wav, "out.wav");

    // Fresh options, so that headless below is false because this line left it so.
    MachineOptions w;
    readCommandLine({"--fullscreen", "--scale", "3", "--no-aspect", "--renderer", "texture"},
                    gameOptionRows(w), false, error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(w.fullscreen && w.squarePixels && !w.headless);
    EXPECT_EQ(w.scale, 3);
    EXPECT_EQ(w.presentPath, PresentPath::Texture);
}

TEST(CommandLine, HelpNamesEveryOptionWithItsValue) {
    MachineOptions o;
    const OptionTable rows = gameOptionRows(o);
    const std::string usage = usageLines("brazzel", rows, {{kInWindow, ""}, {kHeadless, ""}});
    const std::string options = optionLines(rows);
    for (const OptionRow& row : rows) {
        std::string named(row.name);
        // A flag has an empty value and is looked for by its name alone, without a trailing space.
        if (!row.value.empty()) named.append(" ").append(row.value);
        EXPECT_NE(usage.find(named), std::string::npos) << named;
        // The newline put in front lets the first row match like the others: each option must
        // start its own line, indented by two spaces.
        EXPECT_NE(("\n" + options).find("\n  " + named), std::string::npos) << named;
    }
    EXPECT_NE(usage.find("brazzel --headless --script FILE [--dir DIR]"), std::string::npos);
}

#ifdef BRAZZEL_GAME_DIR
// brazzel-positions' preview runs on no machine: the machine's options are refused with it.
TEST(CommandLine, ThePickersPreviewTakesNoOptionOfTheMachine) {
    test::TempDir dir;
    const std::string program = std::string(BRAZZEL_GAME_DIR) + "/brazzel-positions";
    // Starts with a space so that it can follow other options. The single quotes make the shell
    // pass the ten numbers, five X Y pairs, as one argument.
    const std::string preview =
        " --preview out.png --positions '330 160 383 246 519 156 196 276 262 287' land.bmp";
    struct Case {
        std::string args, error;
    };
    const Case cases[] = {
        {"--fullscreen" + preview, "--fullscreen does not go with --preview"},
        {"--headless --script s" + preview, "--preview does not go with --headless"},
        {"--preview out.png land.bmp", "--preview needs --positions \"X1 Y1 ... X5 Y5\""},
        {"--seed 4 land.bmp", "--seed goes with --headless"},
    };
    for (const Case& c : cases) {
        const std::string err = (dir.path() / "err.txt").string();
        // The shell's 2> empties err.txt before each run, so the text read below belongs to this
        // case alone.
        const int status = std::system((program + " " + c.args + " 2>" + err).c_str());
        // The exit status means something only after a normal exit, so WIFEXITED is asked first
        // and a crash does not pass for a refusal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.args;
        EXPECT_EQ(dir.read("err.txt"),
                  "brazzel-positions: " + c.error + "\nTry 'brazzel-positions --help'.\n");
    }
}
#endif

}  // namespace
}  // namespace brazzel
