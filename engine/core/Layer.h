#pragma once
// A full-window node that can take touches and the Back key. It registers with the dispatchers when
// it enters the running scene (if enabled) and leaves them when it exits, so a layer that is not on
// screen never receives input. Override the onTouch* handlers and onKeyBack.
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
};

// A layer filled with one colour (opaque by default), the size of the window unless told otherwise.
class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    explicit LayerColor(const Color4B& color);

    void draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) override;
};
