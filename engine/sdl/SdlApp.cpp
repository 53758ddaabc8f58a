/*
 * Connects an SDL window to the engine's Director. init() opens the window and renderer and
 * registers them with the engine; run() then repeats events, beginFrame(), the director's tick and
 * present() until either side asks to stop; shutdown() undoes it all. The frame keeps the pixel
 * size measured in init(). When the drawable later differs, the frame is drawn into a texture and
 * shown scaled between bars, and toPixels() uses the same rectangle to map input back, so drawing
 * and touches agree.
 */
#include "engine/sdl/SdlApp.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/TextInput.h"
#include "engine/platform/Log.h"

namespace {
// The mouse holds touch id 0 and fingers count from 1, so a finger can never take over the mouse's
// touch.
constexpr int MOUSE_TOUCH_ID = 0;
constexpr int FIRST_FINGER_ID = 1;
constexpr int MAX_WINDOW_SIDE = 16384;
} // namespace

// Arguments it does not know are passed over without an error. Later options win: "--windowed
// 800x600 --fullscreen" ends in full screen with 800x600 still stored. On failure, out keeps what
// earlier arguments set.
bool parseWindowOptions(const std::vector<std::string>& args, WindowOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--fullscreen") {
            out.fullscreen = true;
        } else if (args[i] == "--software") {
            out.software = true;
        } else if (args[i] == "--windowed") {
            if (i + 1 >= args.size()) {
                error = "--windowed needs a size such as 1280x720";
                return false;
            }
            const std::string& v = args[++i];
            char* end = nullptr;
            long w = std::strtol(v.c_str(), &end, 10);
            // strtol stops at the first character that is no digit, which must be the separator.
            // "x720" passes this test with w = 0 and is refused by the range check below.
            if (!end || (*end != 'x' && *end != 'X')) {
                error = "--windowed: \"" + v + "\" is not WIDTHxHEIGHT";
                return false;
            }
            char* end2 = nullptr;
            long h = std::strtol(end + 1, &end2, 10);
            // The second number must reach the end of the text, so "1280x720p" fails, and "1280x"
            // fails with h = 0. Numbers too large for a long are clamped by strtol and exceed the
            // maximum. The check comes before the casts to int.
            if (!end2 || *end2 != '\0' || w < 320 || h < 200 || w > MAX_WINDOW_SIDE || h > MAX_WINDOW_SIDE) {
                error = "--windowed: \"" + v + "\" is not a usable size (320x200 up to 16384x16384)";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            out.fullscreen = false;
        }
    }
    return true;
}

// Keys with a name of their own are matched first; the ranges after the switch handle the rest.
// What matches neither becomes UNKNOWN, which handleEvent() drops.
int engineKeyFor(SDL_Keycode k) {
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::ENTER;
    case SDLK_TAB: return Key::TAB;
    case SDLK_ESCAPE: return Key::ESCAPE;
    case SDLK_AC_BACK: return Key::BACK;
    case SDLK_BACKSPACE: return Key::BACKSPACE;
    case SDLK_SPACE: return Key::SPACE;
    case SDLK_LEFT: return Key::LEFT;
    case SDLK_RIGHT: return Key::RIGHT;
    case SDLK_UP: return Key::UP;
    case SDLK_DOWN: return Key::DOWN;
    case SDLK_HOME: return Key::HOME;
    case SDLK_END: return Key::END;
    case SDLK_PAGEUP: return Key::PAGE_UP;
    case SDLK_PAGEDOWN: return Key::PAGE_DOWN;
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_MINUS: return '-';
    default: break;
    }
    // Counts on from Key::F1, so the engine's function keys must be consecutive: F5 becomes
    // Key::F1 + 4.
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key::F1 + static_cast<int>(k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return '1' + static_cast<int>(k - SDLK_KP_1);
    // SDL numbers keypad 0 after keypad 9, so it does not fit the range above.
    if (k == SDLK_KP_0) return '0';
    // Letters come out in lower case whatever SDL sends; Shift is reported only through the
    // modifiers.
    if (k > ' ' && k < 0x7F) return (k >= 'A' && k <= 'Z') ? k - 'A' + 'a' : static_cast<int>(k);
    return Key::UNKNOWN;
}

// The SDL masks cover the left and right key of each kind; other bits, such as Caps Lock, are
// dropped.
unsigned engineModifiersFor(Uint16 m) {
    unsigned out = KEYMOD_NONE;
    if (m & KMOD_SHIFT) out |= KEYMOD_SHIFT;
    if (m & KMOD_CTRL) out |= KEYMOD_CTRL;
    if (m & KMOD_ALT) out |= KEYMOD_ALT;
    return out;
}

// Also cleans up after an init() that failed halfway, since shutdown() checks each resource before
// releasing it.
SdlApp::~SdlApp() { shutdown(); }

bool SdlApp::init(const WindowOptions& options) {
    // Drawn in software, the window's pixels go to the screen without a GL context: otherwise SDL
    // presents them through one, which maps Mesa (and LLVM) for nothing, about 100 MB resident.
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
    const char* driver = SDL_getenv("SDL_RENDER_DRIVER");
    if (options.software || (driver && SDL_strcasecmp(driver, "software") == 0))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::print("SDL could not start: %s", SDL_GetError());
        return false;
    }
    // Set before anything else can fail, so that shutdown() stops SDL even when no window was
    // made.
    sdlStarted_ = true;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
        Log::print("The window could not be created: %s", SDL_GetError());
        return false;
    }
    // With the software option sdl_ stays null here and the fallback below creates the renderer,
    // without logging a failure.
    if (!options.software) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    accelerated_ = sdl_ != nullptr;
    if (!sdl_) {
        if (!options.software) Log::print("No accelerated renderer (%s); drawing in software", SDL_GetError());
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl_) {
        Log::print("No renderer at all: %s", SDL_GetError());
        return false;
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &pixelWidth_, &pixelHeight_);
    // Pixels per window unit: a window 1280 wide with a drawable of 2560 gives 2.
    scale_ = ww > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(ww) : 1.0f;
    if (!(scale_ > 0)) scale_ = 1;
    Log::print("Window %d x %d, drawable %d x %d pixels, content scale %.2f, %s renderer", ww, wh, pixelWidth_,
               pixelHeight_, static_cast<double>(scale_), accelerated_ ? "accelerated" : "software");

    renderer_ = std::make_unique<SdlRenderer>(sdl_);
    text_ = std::make_unique<SdlTextRasterizer>();
    // Only a plain pointer is handed over; text_ remains the owner, and shutdown() withdraws the
    // pointer before freeing it.
    setTextRasterizer(text_.get());
    Director* d = Director::getInstance();
    d->setFrameSize(pixelWidth_, pixelHeight_);
    d->setContentScaleFactor(scale_);
    shown_ = {0, 0, pixelWidth_, pixelHeight_};
    d->setRenderer(renderer_.get());
    // SDL turns text input on at start; the keyboard belongs to text fields only.
    SDL_StopTextInput();
    TextInput::getInstance()->setHostHook([](bool on) {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    });
    return true;
}

Point SdlApp::toPixels(int windowX, int windowY) const {
    return toPixels(static_cast<float>(windowX), static_cast<float>(windowY));
}

// Turns window units, y down, into frame pixels, y up. Unscaled, with scale_ 2 and a frame 1440
// high, window y 100 becomes 1440 - 200 = 1240. Letterboxed, the bar's offset is taken off and the
// rest stretched back to frame size; points on the bars fall outside the frame and are not
// clamped.
Point SdlApp::toPixels(float windowX, float windowY) const {
    if (!letterboxed_ || shown_.w <= 0 || shown_.h <= 0)
        return {windowX * scale_, static_cast<float>(pixelHeight_) - windowY * scale_};
    float x = (windowX * windowToDrawable_ - static_cast<float>(shown_.x)) * static_cast<float>(pixelWidth_) / static_cast<float>(shown_.w);
    float y = (windowY * windowToDrawable_ - static_cast<float>(shown_.y)) * static_cast<float>(pixelHeight_) / static_cast<float>(shown_.h);
    return {x, static_cast<float>(pixelHeight_) - y};
}

void SdlApp::updateLetterbox() {
    if (!window_ || !sdl_) return;
    // While a texture is the target, SDL reports that texture's size as the output size, so the
    // window must be the target before measuring.
    SDL_SetRenderTarget(sdl_, nullptr);
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &dw, &dh);
    windowToDrawable_ = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    letterboxed_ = dw != pixelWidth_ || dh != pixelHeight_;
    // A drawable without area counts as not letterboxed, which keeps shown_ from being computed
    // out of zero sizes.
    if (!letterboxed_ || dw <= 0 || dh <= 0) {
        letterboxed_ = false;
        shown_ = {0, 0, pixelWidth_, pixelHeight_};
        return;
    }
    // The smaller ratio lets the whole frame fit. A 1280x720 frame in a 1280x960 drawable gets
    // min(1, 1.33) = 1, so shown_ is {0, 120, 1280, 720}: bars of 120 above and below.
    double s = std::min(static_cast<double>(dw) / pixelWidth_, static_cast<double>(dh) / pixelHeight_);
    // Rounded to the nearest pixel and at least 1, because toPixels() divides by these sizes.
    int w = std::max(1, static_cast<int>(pixelWidth_ * s + 0.5)), h = std::max(1, static_cast<int>(pixelHeight_ * s + 0.5));
    shown_ = {(dw - w) / 2, (dh - h) / 2, w, h};
}

void SdlApp::beginFrame() {
    if (!letterboxed_) return;
    // Made on the first letterboxed frame and then kept: it has the frame's size, not the
    // window's, so resizing the window does not outdate it.
    if (!frame_) {
        frame_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pixelWidth_, pixelHeight_);
        if (!frame_) {
            Log::print("No texture to letterbox the frame into (%s); drawing unscaled", SDL_GetError());
            // Also switches toPixels() and present() to the unscaled path; the next
            // updateLetterbox() may turn letterboxing on again and so retry.
            letterboxed_ = false;
            return;
        }
        // The copy then replaces the pixels beneath, whatever alpha the scene left in the texture.
        SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(frame_, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(sdl_, frame_);
}

void SdlApp::present() {
    if (letterboxed_ && frame_) {
        SDL_SetRenderTarget(sdl_, nullptr);
        // A clip rectangle still set on the window would cut the copied frame.
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        SDL_RenderCopy(sdl_, frame_, nullptr, &shown_);
    }
    SDL_RenderPresent(sdl_);
}

void SdlApp::reloadTextures() {
    if (renderer_) renderer_->dropUploads();
    if (frame_) SDL_DestroyTexture(frame_);
    // Null makes the next letterboxed beginFrame() create a new texture.
    frame_ = nullptr;
    updateLetterbox();
}

// Gives each finger the lowest free id and keeps it until the finger lifts. With ids 1 and 2 held
// a third finger gets 3; if finger 1 lifts, the next one down gets 1 again.
int SdlApp::touchIdFor(SDL_FingerID finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    int id = FIRST_FINGER_ID;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [f, used] : fingers_)
            if (used == id) taken = true;
        // Leaves before the loop's ++id runs, so id is still the free one.
        if (!taken) break;
    }
    fingers_[finger] = id;
    return id;
}

// mouseDown_ pairs each mouse press with one release or cancel, and minimized_ pairs
// enterBackground() with enterForeground(), even when both the app events and the window events
// report the same change.
void SdlApp::handleEvent(const SDL_Event& e) {
    Director* d = Director::getInstance();
    switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL can repeat touches as mouse events under this id; the finger cases below already
        // handle them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = true;
        d->touchDown(MOUSE_TOUCH_ID, toPixels(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (mouseDown_)
            d->touchMove(MOUSE_TOUCH_ID, toPixels(e.motion.x, e.motion.y));
        else
            d->pointerMoved(toPixels(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        // A release whose press was already cancelled, by focus loss for example, is ignored.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        d->touchUp(MOUSE_TOUCH_ID, toPixels(e.button.x, e.button.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        // Finger positions run from 0 to 1 across the window, so they are first scaled to window
        // units.
        Point p = toPixels(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
        int id = touchIdFor(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) d->touchDown(id, p);
        if (e.type == SDL_FINGERMOTION) d->touchMove(id, p);
        if (e.type == SDL_FINGERUP) {
            d->touchUp(id, p);
            // Frees the id for the next finger; it must come after the lookup and touchUp().
            fingers_.erase(e.tfinger.fingerId);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyEvent key{engineKeyFor(e.key.keysym.sym), engineModifiersFor(e.key.keysym.mod), e.key.repeat != 0};
        if (key.key == Key::UNKNOWN) break;
        if (e.type == SDL_KEYDOWN)
            d->keyDown(key);
        else
            d->keyUp(key);
        break;
    }
    case SDL_TEXTINPUT: d->insertText(e.text.text); break;
    case SDL_APP_WILLENTERBACKGROUND:
        if (!minimized_) {
            minimized_ = true;
            mouseDown_ = false;
            d->enterBackground();
        }
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        if (minimized_) {
            minimized_ = false;
            d->enterForeground();
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimized_) {
            minimized_ = true;
            mouseDown_ = false;
            d->enterBackground();
        } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) && minimized_) {
            minimized_ = false;
            d->enterForeground();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
            mouseDown_ = false;
            d->getTouchDispatcher()->cancelAll();
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Only the placement on screen changes; the director's frame size stays as it was.
            updateLetterbox();
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
            // Nothing stays pressed or hovered once the pointer is gone.
            if (mouseDown_) d->touchCancel(MOUSE_TOUCH_ID, {});
            mouseDown_ = false;
            d->pointerLeft();
        }
        break;
    default: break;
    }
}

bool SdlApp::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    return !quit_;
}

void SdlApp::run() {
    Director* d = Director::getInstance();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (pumpEvents() && !d->hasEnded()) {
        // Waiting with a null event leaves what arrives in the queue, so pumpEvents() still
        // handles it; after 100 ms the loop checks again anyway.
        if (!d->isAnimating()) {
            // In the background: sleep until something happens, and do not count the time.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        Uint64 start = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(start - last) / freq;
        last = start;
        if (dt > 0.25) dt = 0.25; // after a stall, do not jump the animations
        beginFrame();
        d->tick(static_cast<float>(dt));
        present();
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
        double left = d->getAnimationInterval() - spent;
        // Sleeps off the rest of the interval in whole milliseconds, rounded down: 6.47 ms left
        // means a delay of 6. Less than about 1 ms is not waited for.
        if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
    }
    // Reached when the window was closed rather than the director ended. Animation is started
    // again because the quit may arrive in the background, and the last tick passes no time.
    if (!d->hasEnded()) {
        d->end();
        d->startAnimation();
        d->tick(0);
    }
}

// The engine's pointers are withdrawn first, and only where they still point to this app's
// objects, so a replacement set elsewhere stays in place.
void SdlApp::shutdown() {
    Director* d = Director::getInstance();
    if (d->getRenderer() == renderer_.get()) d->setRenderer(nullptr);
    TextInput::getInstance()->setHostHook(nullptr);
    if (text_ && textRasterizer() == text_.get()) setTextRasterizer(nullptr);
    renderer_.reset();
    text_.reset();
    // Destroying an SDL renderer also frees its textures, so frame_ must go before sdl_, and sdl_
    // before its window.
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    sdl_ = nullptr;
    window_ = nullptr;
    // SDL counts the users of each subsystem, so this ends only the start made in init(); clearing
    // the flag keeps a second call from ending it twice.
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    sdlStarted_ = false;
}
