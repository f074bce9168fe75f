/*
 * Tests how SDL's default renderer draws and puts the resulting choice of present path into words.
 * Where fork exists, a child makes a throwaway window and renderer, sends what it learned through
 * a pipe as text and exits, while the parent waits up to a deadline and parses the text back into
 * a RendererProbe. Elsewhere the same test runs in the calling process. A probe that fails at any
 * of these steps comes back with answered false, which counts as not accelerated.
 */
#include "platform/sdl/sdl_probe.h"

#include <SDL.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__unix__) && !defined(__APPLE__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#define BRAZZEL_PROBE_IN_CHILD 1
#endif

namespace brazzel {

namespace {

using Clock = std::chrono::steady_clock;

RendererProbe probeHere() {
    RendererProbe probe;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return probe;
    if (SDL_Window* window = SDL_CreateWindow("brazzel probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN)) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) {
            SDL_RendererInfo info{};
            if (SDL_GetRendererInfo(renderer, &info) == 0) {
                probe.answered = true;
                probe.name = info.name ? info.name : "";
                probe.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
                // A prefix test, so opengles2 matches as well as opengl. Other renderers leave the
                // rasterizer empty and are judged by the software flag alone.
                if (probe.name.rfind("opengl", 0) == 0) {
                    // The renderer's context is current: glGetString(GL_RENDERER).
                    using GetString = const unsigned char* (*)(unsigned);
                    constexpr unsigned kGlRenderer = 0x1F01;
                    // Looked up at run time, so nothing here links against OpenGL. The text is
                    // copied into the probe while the renderer, and with it the context, still
                    // exists.
                    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
                    if (const unsigned char* text = get ? get(kGlRenderer) : nullptr)
                        probe.rasterizer = reinterpret_cast<const char*>(text);
                }
            }
            SDL_DestroyRenderer(renderer);
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return probe;
}

// OpenGL done on the processor, as Mesa's and others' fallbacks do it.
bool softwareRasterizer(const std::string& rasterizer) {
    std::string lower = rasterizer;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Searched as substrings because drivers surround the name with other text: "LLVMPIPE (256
    // bits)" is lowered and matches llvmpipe. An empty name matches none.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader",
                             "gdi generic", "basic render"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

// The probe's answer, as the verbose line gives it.
std::string describe(const RendererProbe& probe) {
    if (!probe.answered) return "no renderer could be made";
    std::string text = "the renderer " + probe.name;
    if (!probe.rasterizer.empty()) text += " draws with " + probe.rasterizer;
    return text;
}

}  // namespace

// The probe runs in a child process where it can: a software rasterizer loads a library of
// some 70 MB and starts a thread for every core, which a window that presents through its
// surface would carry for the whole run.
RendererProbe probeRenderer() {
#ifdef BRAZZEL_PROBE_IN_CHILD
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    // Otherwise the child would inherit a copy of any buffered output and might write it a second
    // time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return {};
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        const RendererProbe probe = probeHere();
        // Four lines, each ended by a newline even when empty: OpenGL on llvmpipe gives 1, opengl,
        // 0, llvmpipe.
        const std::string answer = std::string(probe.answered ? "1" : "0") + "\n" + probe.name +
                                   "\n" + (probe.software ? "1" : "0") + "\n" + probe.rasterizer +
                                   "\n";
        for (size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(pipeEnds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // A driver that hangs must not keep the game from starting.
    std::string answer;
    // One deadline for the whole answer: each pass below gives poll only the time that is left.
    const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        pollfd ready{pipeEnds[0], POLLIN, 0};
        // The time is checked first, since a negative timeout would make poll wait without end.
        // The kill keeps waitpid below from blocking on a hung child.
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            ::kill(child, SIGKILL);
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        // Zero is the end of the answer, which arrives only because the parent has closed its own
        // writing end.
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    std::vector<std::string> lines;
    // Text after the last newline is dropped, so an answer cut short yields fewer than four lines
    // and is refused below.
    for (size_t from = 0, to; (to = answer.find('\n', from)) != std::string::npos; from = to + 1)
        lines.push_back(answer.substr(from, to - from));
    RendererProbe probe;
    if (lines.size() != 4 || lines[0] != "1") return probe;
    probe.answered = true;
    probe.name = lines[1];
    probe.software = lines[2] == "1";
    probe.rasterizer = lines[3];
    return probe;
#else
    return probeHere();
#endif
}

bool accelerated(const RendererProbe& probe) {
    return probe.answered && !probe.software && !softwareRasterizer(probe.rasterizer);
}

std::string describe(const PresentChoice& choice) {
    const std::string texture = "through a texture of the renderer " + choice.renderer;
    switch (choice.reason) {
        case PresentReason::Probed:
            if (!choice.throughSurface) return "through a texture: " + describe(choice.probe);
            return "through the window surface: " + describe(choice.probe) +
                   (choice.probe.answered ? ", not accelerated" : "");
        case PresentReason::Asked:
            return (choice.throughSurface ? std::string("through the window surface") : texture) +
                   ", as --renderer asks";
        case PresentReason::SurfaceUnusable:
            return texture + ": the window surface cannot be used (" + choice.surfaceProblem + ")";
    }
    return texture;
}

}  // namespace brazzel
