/*
 * Checks the sentence that explains a choice of presenting and the rule that tells a graphics card
 * from drawing on the processor. The probes and choices are written out by hand, so no window or
 * driver takes part and the results do not depend on the machine.
 */
#include "platform/sdl/sdl_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace brazzel {
namespace {

// Only a probed choice with an empty probe says that no renderer could be made; where the way was
// asked for, the same empty probe is left out of the sentence.
TEST(PresentChoice, TheVerboseLineSaysTheWayAndWhy) {
    const RendererProbe gpu{true, "opengl", false, "Mesa Intel(R) UHD Graphics"};
    const RendererProbe llvmpipe{true, "opengl", false, "llvmpipe (LLVM 15.0.6, 256 bits)"};
    const RendererProbe none{};
    const struct {
        PresentChoice choice;
        const char* said;
    } cases[] = {
        {{false, PresentReason::Probed, gpu, "", "opengl"},
         "through a texture: the renderer opengl draws with Mesa Intel(R) UHD Graphics"},
        {{true, PresentReason::Probed, llvmpipe, "", ""},
         "through the window surface: the renderer opengl draws with llvmpipe (LLVM 15.0.6, 256 "
         "bits), not accelerated"},
        {{true, PresentReason::Probed, none, "", ""},
         "through the window surface: no renderer could be made"},
        {{true, PresentReason::Asked, none, "", ""},
         "through the window surface, as --renderer asks"},
        {{false, PresentReason::Asked, none, "", "software"},
         "through a texture of the renderer software, as --renderer asks"},
        {{false, PresentReason::SurfaceUnusable, llvmpipe, "its pixels are SDL_PIXELFORMAT_RGB565",
          "opengl"},
         "through a texture of the renderer opengl: the window surface cannot be used (its "
         "pixels are SDL_PIXELFORMAT_RGB565)"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(c.choice), c.said);
}

// The renderer's name alone does not decide: opengl counts with the radeonsi text and fails with
// the llvmpipe one. An empty driver text is no bar, as direct3d11 shows.
TEST(RendererProbe, OpenGlOnTheProcessorIsNotAccelerated) {
    EXPECT_TRUE(accelerated({true, "opengl", false, "AMD Radeon RX 6600 (radeonsi)"}));
    EXPECT_TRUE(accelerated({true, "direct3d11", false, ""}));
    EXPECT_FALSE(accelerated({true, "software", true, ""}));
    EXPECT_FALSE(accelerated({true, "opengl", false, "llvmpipe (LLVM 15.0.6, 256 bits)"}));
    EXPECT_FALSE(accelerated({true, "opengles2", false, "SwiftShader Device"}));
    EXPECT_FALSE(accelerated({}));
}

}  // namespace
}  // namespace brazzel
