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

    // The director's frame keeps the size it had when the window opened. When the window's drawable
    // size differs later (resized, full screen), frames are drawn into a texture of the frame's size
    // and shown scaled to fit, letterboxed, and the pointer is mapped back into the frame.
    // handleEvent calls updateLetterbox on size changes; call beginFrame before the director draws
    // and present after.
    void updateLetterbox();
    void beginFrame();
    void present();
    bool isLetterboxed() const { return letterboxed_; }
    // Where the frame is shown on the drawable, in drawable pixels (origin top left).
    SDL_Rect shownRect() const { return shown_; }
    // The renderer lost its textures: every texture is uploaded again when next drawn.
    void reloadTextures();
    // Window coordinates (origin top left) to the frame's pixels (origin lower left).
    Point toPixels(int windowX, int windowY) const;
    Point toPixels(float windowX, float windowY) const;

private:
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
    int pixelWidth_ = 0, pixelHeight_ = 0; // the frame: the drawable size when the window opened
    SDL_Texture* frame_ = nullptr;         // the frame while letterboxed
    bool letterboxed_ = false;
    SDL_Rect shown_{0, 0, 0, 0};
    float windowToDrawable_ = 1;
    std::map<SDL_FingerID, int> fingers_;
    bool sdlStarted_ = false;
};
