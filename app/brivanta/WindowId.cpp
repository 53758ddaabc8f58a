/*
 * Asks SDL for the window's native details, stamping the version SDL checks first, and keeps only
 * X11's id.
 */
#include "app/brivanta/WindowId.h"

#include <SDL_syswm.h>

unsigned long windowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
    return 0;
}
