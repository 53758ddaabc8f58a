#pragma once
// The window system's id of a window, apart from main.cpp because SDL_syswm.h brings in X11's macros.
#include <SDL.h>

// The X window's id; 0 for other window systems or when SDL cannot tell. For a benchmark that sends
// the window a key.
unsigned long windowId(SDL_Window* window);
