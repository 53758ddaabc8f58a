/*
 * Connects a node's life in the scene to the touch and Back key dispatchers, and keeps a list of
 * key bindings of its own. The enabled flags record what the layer wants, and it is registered
 * only while it is also running: the setters act at once on a running layer, otherwise onEnter
 * does it later. onExit unregisters but leaves the flags alone, so a layer that enters again gets
 * its input back. LayerColor adds a solid fill to this.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/core/Renderer.h"

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
}

void Layer::registerTouch() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, swallows_);
}

void Layer::unregisterTouch() { Director::getInstance()->getTouchDispatcher()->removeDelegate(this); }

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // Off the scene only the flag changes; onEnter reads it and registers then.
    if (!isRunning()) return;
    if (enabled)
        registerTouch();
    else
        unregisterTouch();
}

void Layer::setTouchMode(int priority, bool swallows) {
    bool changed = priority != touchPriority_ || swallows != swallows_;
    touchPriority_ = priority;
    swallows_ = swallows;
    // Priority and swallowing reach the dispatcher only as arguments of the registration, so a
    // change on a running layer has to register again.
    if (changed && touchEnabled_ && isRunning()) registerTouch();
}

void Layer::setTouchPriority(int priority) { setTouchMode(priority, swallows_); }
void Layer::setSwallowsTouches(bool swallows) { setTouchMode(touchPriority_, swallows); }

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    auto* keys = Director::getInstance()->getKeypadDispatcher();
    if (enabled)
        keys->addDelegate(this);
    else
        keys->removeDelegate(this);
}

void Layer::bindKey(int key, std::function<void()> callback, unsigned modifiers, bool repeats) {
    // Removing first keeps at most one binding per key and modifier set. An empty call-back
    // therefore just unbinds.
    unbindKey(key, modifiers);
    if (callback) keyBindings_.push_back(KeyBinding{key, modifiers, repeats, std::move(callback)});
}

void Layer::unbindKey(int key, unsigned modifiers) {
    std::erase_if(keyBindings_, [&](const KeyBinding& b) { return b.key == key && b.modifiers == modifiers; });
}

bool Layer::runKeyBinding(const KeyEvent& event, bool exactShift) {
    for (const auto& b : keyBindings_) {
        if (b.key != event.key) continue;
        unsigned mods = event.modifiers;
        // Drops Shift from the press only for bindings that do not ask for it: with exactShift
        // false, Shift+Ctrl+key matches a binding for Ctrl+key, but a binding for Shift+key still
        // needs Shift.
        if (!exactShift && !(b.modifiers & KEYMOD_SHIFT)) mods &= ~static_cast<unsigned>(KEYMOD_SHIFT);
        if (mods != b.modifiers) continue;
        // Reports the key as taken, so a held key does not fall through to other handlers.
        if (event.repeat && !b.repeats) return true;
        KeepAlive keep(this);
        auto cb = b.callback; // the call-back may rebind its key or close the layer
        cb();
        // Returning at once matters: the call-back may have changed keyBindings_, which would
        // invalidate the loop.
        return true;
    }
    return false;
}

void Layer::onEnter() {
    // Registered before the children, so a layer is asked before the layers inside it at equal priority.
    if (touchEnabled_) registerTouch();
    // The dispatcher asks the latest registered first, so registering ahead of the children lets
    // an inner layer answer Back before this one.
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregisterTouch();
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color) { return RefPtr<LayerColor>(new LayerColor(color)); }

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    RefPtr<LayerColor> l(new LayerColor(color));
    // Replaces the window size that the Layer constructor set.
    l->setContentSize({width, height});
    return l;
}

LayerColor::LayerColor(const Color4B& color) {
    // The colour is split: RGB goes to color_ and alpha to opacity_. draw takes its alpha from
    // displayedOpacity instead of reading opacity_.
    color_ = {color.r, color.g, color.b};
    opacity_ = color.a;
}

void LayerColor::draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) {
    if (displayedOpacity == 0) return;
    const Color4B c{color_.r, color_.g, color_.b, displayedOpacity};
    ctx.renderer->drawQuad(nullptr, solidQuad(toPixels, contentSize_.width, contentSize_.height, c));
}
