#pragma once
// The desktop program's window and frame loop: a window (1280 x 720 by default, --windowed WxH or
// --fullscreen), an accelerated renderer or the software one, the content scale factor from the
// drawable size, mouse and fingers as touches, the pointer's motion without a button as hover (its
// leaving the window ends hover and any press), keys as the engine's key events (Esc and the back
// key are Back), text input for text fields, minimise and restore as the background and foreground
// hooks, and frames paced to the director's interval without busy waiting.
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextRasterizer.h"

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool software = false; // force the software renderer
    std::string title = "Brivanta";
};

#include "engine/core/KeyEvent.h"

// The engine's key for an SDL key (Key::UNKNOWN for keys the engine does not use) and modifiers.
int engineKeyFor(SDL_Keycode key);
unsigned engineModifiersFor(Uint16 sdlModifiers);

// Reads --windowed WxH, --fullscreen and --software; other arguments are left alone. False with a
// message for a malformed or absurd size.
bool parseWindowOptions(const std::vector<std::string>& args, WindowOptions& out, std::string& error);

class SdlApp {
public:
    SdlApp() = default;
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Opens the window and installs the renderer, the text rasteriser and the keyboard hook in the
    // core. Sets the director's frame size and content scale factor.
    bool init(const WindowOptions& options);
    // Runs frames until the director ends or the window is closed.
    void run();
    // Handles pending events; false once the window was closed.
    bool pumpEvents();
    void handleEvent(const SDL_Event& e);

    SDL_Window* window() const { return window_; }
    SdlRenderer* renderer() const { return renderer_.get(); }
    bool isAccelerated() const { return accelerated_; }

private:
    Point toPixels(int windowX, int windowY) const;
    int touchIdFor(SDL_FingerID finger);
    void shutdown();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<SdlTextRasterizer> text_;
    bool accelerated_ = false;
    bool quit_ = false;
    bool minimized_ = false;
    bool mouseDown_ = false;
    float scale_ = 1;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    std::map<SDL_FingerID, int> fingers_;
    bool sdlStarted_ = false;
};
