#pragma once
// Which renderer the game asks SDL for when the player did not say.
#include <string>

// True when the game should draw in software: asked for (--software), or no graphics device node under
// `devDir` (/dev/dri/renderD*, /dev/dri/card*, /dev/nvidia*) and SDL_RENDER_DRIVER (`renderDriver`, may be
// null) names no driver. Without a device, SDL's GL renderer runs on a software rasteriser that maps
// about 100 MB of Mesa and LLVM and draws no faster than SDL's own software renderer.
bool drawInSoftware(bool asked, const char* renderDriver, const std::string& devDir = "/dev");
