#pragma once
// Which way the page reaches the window: what SDL's default renderer is on this desktop, and
// what --verbose says about the way taken and why.
#include <string>

namespace brazzel {

// What SDL's default renderer is on this desktop.
struct RendererProbe {
    bool answered = false;
    std::string name;        // as SDL names it: opengl, opengles2, software, ...
    bool software = false;   // SDL's own renderer in software
    std::string rasterizer;  // OpenGL's renderer string, where it draws with OpenGL
};

// Asks SDL, before this process starts its own video: in a child process where it can.
RendererProbe probeRenderer();
// Whether the renderer draws on a graphics card: it is neither SDL's software renderer nor
// OpenGL done on the processor.
bool accelerated(const RendererProbe& probe);

// Why the page takes its way to the window.
enum class PresentReason {
    Probed,           // the probe's answer chose it
    Asked,            // --renderer chose it
    SurfaceUnusable,  // the window surface was chosen and cannot be used: a texture instead
};

// The way the page reaches the window, and why.
struct PresentChoice {
    bool throughSurface = false;
    PresentReason reason = PresentReason::Probed;
    RendererProbe probe;         // Probed: what the probe said
    std::string surfaceProblem;  // SurfaceUnusable: what is wrong with the window surface
    std::string renderer;        // through a texture: the renderer as SDL names it
};

// What --verbose says after "presenting ".
std::string describe(const PresentChoice& choice);

}  // namespace brazzel
