#pragma once
// A full-window node that can take touches, the Back key and other keys. It registers with the
// dispatchers when it enters the running scene (if enabled) and leaves them when it exits, so a
// layer that is not on screen never receives input. Override the onTouch* handlers and onKeyBack
// (or handleKeyBack); bind keys with bindKey or override onKeyPressed.
#include <functional>
#include <vector>

#include "engine/core/KeyEvent.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/Node.h"
#include "engine/core/TouchDispatcher.h"

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static RefPtr<Layer> create() { return RefPtr<Layer>(new Layer()); }
    Layer();

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Lower priorities are asked first. Changing either while registered re-registers the layer.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallows_; }
    void setTouchMode(int priority, bool swallows);

    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    // A key this layer answers while it is running inside the active key scope (the topmost open
    // panel, or the scene when none is open): the call-back runs when the key is pressed with exactly
    // these modifiers (Shift is ignored unless asked for), once per press unless `repeats`. Binding
    // the same key and modifiers again replaces the call-back. The layer owns the call-back.
    void bindKey(int key, std::function<void()> callback, unsigned modifiers = KEYMOD_NONE, bool repeats = false);
    void unbindKey(int key, unsigned modifiers = KEYMOD_NONE);
    // Keys of the active scope that no binding took, before focus navigation sees them: return true
    // to take the key. Called on the main thread from Director::keyDown / keyUp.
    virtual bool onKeyPressed(const KeyEvent& event) { return false; }
    virtual void onKeyReleased(const KeyEvent& event) {}
    // Runs the matching binding; true when one matched (a held key that may not repeat is taken
    // without running). exactShift false lets a binding without Shift match a press with Shift.
    bool runKeyBinding(const KeyEvent& event, bool exactShift);

    void onEnter() override;
    void onExit() override;
    bool acceptsTouches() const override { return isRunning() && touchEnabled_; }
    bool acceptsKeys() const override { return isRunning() && keypadEnabled_; }

protected:
    void registerTouch();
    void unregisterTouch();

    bool touchEnabled_ = false;
    int touchPriority_ = 0;
    bool swallows_ = true;
    bool keypadEnabled_ = false;

private:
    struct KeyBinding {
        int key;
        unsigned modifiers;
        bool repeats;
        std::function<void()> callback;
    };
    std::vector<KeyBinding> keyBindings_;
};

// A layer filled with one colour (opaque by default), the size of the window unless told otherwise.
class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    explicit LayerColor(const Color4B& color);

    void draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) override;
};
