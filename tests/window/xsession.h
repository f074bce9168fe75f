#pragma once
// What the real-window tests share: child processes that end with the test, an X server of
// their own (Xvfb), the game's window on it, seen through Xlib and driven through xdotool.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/delivered.h"
#include "platform/bytes.h"
#include "platform/presentation.h"
#include "platform/raster.h"
#include "window/xdisplay.h"

extern char** environ;

namespace brazzel::test {

using Clock = std::chrono::steady_clock;

inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t from = 0;
    while (from <= dirs.size()) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(from, to - from)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

// A child process that is ended (and reaped) when the object goes, however the test ends.
class Child {
   public:
    // `args[0]` is looked up on PATH; stdout and stderr go to `output`; `environment` entries
    // (NAME=value) replace those of this process; `keep` is a descriptor the child gets as 3.
    Child(const std::vector<std::string>& args, const std::filesystem::path& output,
          const std::vector<std::string>& environment = {}, int keep = -1) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const std::string& mine : environment)
                if (entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0)
                    replaced = true;
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (keep >= 0) posix_spawn_file_actions_adddup2(&actions, keep, 3);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (!running()) return;
        ::kill(pid_, SIGTERM);
        if (!waitExit(std::chrono::seconds(3))) {
            ::kill(pid_, SIGKILL);
            waitExit(std::chrono::seconds(3));
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() {
        if (pid_ <= 0 || status_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return !status_;
    }
    // True when the process has ended within `limit`.
    bool waitExit(Clock::duration limit) {
        const auto until = Clock::now() + limit;
        while (running() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !running();
    }
    // The exit status, or -1 while it runs or when a signal ended it.
    int exitStatus() {
        if (running() || !status_ || !WIFEXITED(*status_)) return -1;
        return WEXITSTATUS(*status_);
    }

   private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs `condition` every 20 ms until it holds or `limit` has passed.
inline bool waitUntil(const std::function<bool()>& condition, Clock::duration limit) {
    const auto until = Clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An X server of our own: Xvfb picks a free display number and tells it through descriptor 3.
class XServer {
   public:
    XServer(const std::filesystem::path& log, const std::string& screen = "1024x768x24") {
        int ready[2];
        if (::pipe(ready) != 0) return;
        process_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                                  "-nolisten", "tcp"},
                         log, std::vector<std::string>{}, ready[1]);
        ::close(ready[1]);
        std::string number;
        pollfd pfd{ready[0], POLLIN, 0};
        char c = 0;
        while (::poll(&pfd, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    // Empty when the server did not start.
    const std::string& display() const { return display_; }

   private:
    std::optional<Child> process_;
    std::string display_;
};

// xdotool on `display`, given at most five seconds.
inline bool xdotool(const std::string& display, const std::string& args) {
    return std::system(("DISPLAY=" + display + " timeout 5 xdotool " + args).c_str()) == 0;
}

// Under AddressSanitizer the game draws through SDL's software renderer, because Mesa's GL
// driver keeps a one-time allocation that it never frees and is unloaded before LeakSanitizer
// reports, so that no suppression can name it (a window with a renderer and nothing else
// shows the same leak).
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kSoftwareRenderer = true;
#else
inline constexpr bool kSoftwareRenderer = false;
#endif

// What the game needs in its environment to open its window on `display`.
inline std::vector<std::string> windowEnvironment(const std::string& display) {
    std::vector<std::string> env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"};
    if (kSoftwareRenderer) {
        env.push_back("SDL_RENDER_DRIVER=software");
        env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    }
    return env;
}

struct WindowPoint {
    int x, y;
};

// The window pixel that shows the centre of page pixel (px, py) in a window of w x h.
inline WindowPoint toWindow(int w, int h, int px, int py) {
    const Rect r = pageRectInWindow(w, h, Aspect::Display4x3);
    return {r.x + static_cast<int>((px + 0.5) * r.w / kPageWidth),
            r.y + static_cast<int>((py + 0.5) * r.h / kPageHeight)};
}
inline WindowPoint toWindow(const Screenshot& shot, int px, int py) {
    return toWindow(shot.width, shot.height, px, py);
}

// The first program that the window tests drive and PATH lacks, or nullptr.
inline const char* missingWindowTool() {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!onPath(tool)) return tool;
    return nullptr;
}

// The game in its window on an X server of its own, in a new game directory `work`/game with
// the demo content (sound on, and no warning at the start): its pixels seen through Xlib, the
// mouse and the keys sent through xdotool, what it says in `work`/brazzel.log.
class GameWindow {
   public:
    explicit GameWindow(const std::filesystem::path& work)
        : work_(work), game_(work / "game"), server_(work / "xvfb.log") {}

    // Starts the game with `args` after its own and `environment` beside the window's; "" once
    // its window is there, else what went wrong.
    std::string start(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) {
        std::filesystem::create_directory(game_);
        for (const DeliveredFile& file : kDeliveredFiles)
            std::filesystem::copy_file(std::filesystem::path(BRAZZEL_GAME_DIR) / file.name,
                                       game_ / file.name);
        if (std::system(
                (std::string(BRAZZEL_MKDEMO) + " " + game_.string() + " >/dev/null").c_str()) != 0)
            return "no demo content";
        if (server_.display().empty()) return "Xvfb did not start: " + readFile(work_ / "xvfb.log");
        x_.emplace(server_.display());
        if (!x_->open()) return "no connection to " + server_.display();
        std::vector<std::string> argv{BRAZZEL_EXECUTABLE, "--scale", "1", "--dir", game_.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = windowEnvironment(server_.display());
        env.insert(env.end(), environment.begin(), environment.end());
        process_.emplace(argv, work_ / "brazzel.log", env);
        if (!process_->started()) return "the game did not start";
        if (!waitUntil([&] { return (window_ = x_->find("brazzel")) != 0; },
                       std::chrono::seconds(10)))
            return "no window" + log();
        return "";
    }

    const std::filesystem::path& game() const { return game_; }
    Child& process() { return *process_; }
    XDisplay& x() { return *x_; }
    unsigned long window() const { return window_; }
    // The last screenshot that showing() took.
    const Screenshot& shot() const { return shot_; }
    std::string log() const { return "\nbrazzel said:\n" + readFile(work_ / "brazzel.log"); }

    // Waits up to `limit` for the window to show what `test` looks for.
    bool showing(const std::function<bool(const Screenshot&)>& test, Clock::duration limit) {
        return waitUntil(
            [&] {
                // SDL may make the window anew for its renderer: look it up again when the one
                // we know has gone.
                if (auto s = x_->shoot(window_))
                    shot_ = *s;
                else if (unsigned long again = x_->find("brazzel"))
                    window_ = again;
                return !shot_.rgb.empty() && test(shot_);
            },
            limit);
    }
    bool xdotool(const std::string& args) const { return test::xdotool(server_.display(), args); }
    // The mouse to the window pixel that shows page pixel (px, py) in the last screenshot.
    bool move(int px, int py) const {
        const WindowPoint w = toWindow(shot_, px, py);
        return xdotool("mousemove --window " + std::to_string(window_) + " " + std::to_string(w.x) +
                       " " + std::to_string(w.y));
    }

   private:
    std::filesystem::path work_, game_;
    XServer server_;
    std::optional<XDisplay> x_;
    std::optional<Child> process_;
    unsigned long window_ = 0;
    Screenshot shot_;
};

// A picture that the tests leave in their output, for a person to look at.
inline void savePng(const Screenshot& shot, const std::string& name) {
    const std::filesystem::path dir = BRAZZEL_TEST_OUTPUT;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<uint8_t> bytes;
    for (uint32_t c : shot.rgb) appendBE(bytes, c, 3);
    stbi_write_png((dir / name).c_str(), shot.width, shot.height, 3, bytes.data(), shot.width * 3);
}

}  // namespace brazzel::test
