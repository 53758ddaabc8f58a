/*
 * Keeps the state of a button, runs its call-back and shows its highlight and focus. The state
 * setters of MenuItem end in refreshLook, which calls showHighlight only when the highlight really
 * changes; subclasses turn that into a look. MenuItemSprite holds up to three child nodes and
 * shows one of them, while MenuItemLabel scales itself and recolours its label. Visiting draws the
 * children first and then the focus outline over them.
 */
#include "engine/core/MenuItem.h"

#include "engine/core/Renderer.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

void MenuItem::activate() {
    // A disabled item does nothing even when activated directly from code.
    if (!enabled_ || !callback_) return;
    // The call-back may drop the last other reference to this item, for example by closing its
    // menu.
    KeepAlive keep(this);
    Callback cb = callback_; // the call-back may replace itself
    cb(this);
}

void MenuItem::selected() {
    selected_ = true;
    refreshLook();
}

void MenuItem::unselected() {
    selected_ = false;
    refreshLook();
}

void MenuItem::setHovered(bool hovered) {
    hovered_ = hovered;
    refreshLook();
}

void MenuItem::setFocused(bool focused, bool shown) {
    focused_ = focused;
    focusShown_ = shown;
    refreshLook();
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    refreshLook();
}

void MenuItem::refreshLook() {
    bool on = isHighlighted();
    // Passes on changes only, so showHighlight gets strictly alternating on and off calls.
    // MenuItemLabel depends on this to save its scale correctly.
    if (on == shownHighlight_) return;
    shownHighlight_ = on;
    showHighlight(on);
}

void MenuItem::visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) {
    Node::visit(ctx, parentToPixels, parentOpacity);
    // The pressed look normally stands in for the outline; focusOutlineAlways_ draws it in
    // addition.
    if (!showsFocus() || (hasPressedLook() && !focusOutlineAlways_)) return;
    const Rect box(0, 0, contentSize_.width, contentSize_.height);
    // The box is turned into pixels before the bands are added, so the outline keeps its thickness
    // whatever the item's scale.
    drawFocusOutline(ctx, (parentToPixels * nodeToParentTransform()).applyToRect(box));
}

void MenuItem::drawFocusOutline(RenderContext& ctx, const Rect& box) {
    // Two bands round the box: dark outside, light inside, so one of them always contrasts.
    auto band = [&](float inset, float width, const Color4B& c) {
        // inset is how far the band's outer edge lies outside the box, and width runs inward from
        // there. With a light width of 2 and a dark width of 1, the dark band covers 3 to 2 pixels
        // out and the light one 2 to 0, so they touch without overlapping.
        float x0 = box.minX() - inset, y0 = box.minY() - inset, x1 = box.maxX() + inset, y1 = box.maxY() + inset;
        auto bar = [&](float ax, float ay, float bx, float by) {
            ctx.renderer->drawQuad(nullptr, Quad{{ax, ay, 0, 0, c}, {bx, ay, 0, 0, c}, {ax, by, 0, 0, c}, {bx, by, 0, 0, c}});
        };
        // The first two bars span the full width with the corners; the side bars run only between
        // them, so no corner is drawn twice.
        bar(x0, y0, x1, y0 + width);
        bar(x0, y1 - width, x1, y1);
        bar(x0, y0 + width, x0 + width, y1 - width);
        bar(x1 - width, y0 + width, x1, y1 - width);
    };
    band(FOCUS_OUTLINE_DARK_PIXELS + FOCUS_OUTLINE_LIGHT_PIXELS, FOCUS_OUTLINE_DARK_PIXELS, Color4B{0, 0, 0, 255});
    band(FOCUS_OUTLINE_LIGHT_PIXELS, FOCUS_OUTLINE_LIGHT_PIXELS, Color4B{255, 255, 255, 255});
}

// --- MenuItemSprite ---------------------------------------------------------------------------

RefPtr<MenuItemSprite> MenuItemSprite::create(const RefPtr<Node>& normal, const RefPtr<Node>& pressed,
                                              const RefPtr<Node>& disabled, Callback cb) {
    return RefPtr<MenuItemSprite>(new MenuItemSprite(normal, pressed, disabled, std::move(cb)));
}

MenuItemSprite::MenuItemSprite(const RefPtr<Node>& normal, const RefPtr<Node>& pressed, const RefPtr<Node>& disabled,
                               Callback cb) {
    callback_ = std::move(cb);
    replace(normal_, normal);
    replace(pressed_, pressed);
    replace(disabled_, disabled);
    // Runs after all three slots are filled, as the choice of image depends on which of them
    // exist.
    updateImages();
}

void MenuItemSprite::replace(RefPtr<Node>& slot, const RefPtr<Node>& image) {
    // Setting the same node again changes nothing, not even the content size.
    if (slot == image) return;
    if (slot) removeChild(slot.get(), true);
    slot = image;
    if (image) {
        // A node that already has a parent is detached without cleanup, because it goes on being
        // used here.
        if (image->getParent()) image->removeFromParentAndCleanup(false);
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image);
    }
    // Only the normal image sets the item's size, and with it the touch area and the outline; the
    // other images may be larger or smaller without affecting either. Without a normal image the
    // size is zero.
    if (&slot == &normal_) setContentSize(image ? image->getContentSize() : Size{});
}

void MenuItemSprite::setNormalImage(const RefPtr<Node>& image) {
    replace(normal_, image);
    updateImages();
}

void MenuItemSprite::setSelectedImage(const RefPtr<Node>& image) {
    replace(pressed_, image);
    updateImages();
}

void MenuItemSprite::setDisabledImage(const RefPtr<Node>& image) {
    replace(disabled_, image);
    updateImages();
}

void MenuItemSprite::updateImages() {
    Node* shown = normal_.get();
    // A missing image falls back: a disabled item without a disabled image goes on to the next
    // test, and a highlighted one without a pressed image shows the normal one.
    if (!enabled_ && disabled_) shown = disabled_.get();
    else if (isHighlighted() && pressed_) shown = pressed_.get();
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Needed in addition to the base call, which does nothing visible when the highlight stays the
    // same, while the disabled image still has to appear or go.
    updateImages();
}

void MenuItemSprite::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    // Colours the hidden images too, so the tint stays when the shown image changes.
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()})
        if (n) n->setColor(c);
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& pressed,
                                            const std::string& disabled, Callback cb) {
    auto make = [](const std::string& name) -> RefPtr<Sprite> {
        // An empty name leaves that slot null, which updateImages handles.
        if (name.empty()) return nullptr;
        return Sprite::createWithSpriteFrame(TextureCache::getInstance()->frameFor(name));
    };
    return RefPtr<MenuItemImage>(new MenuItemImage(make(normal), make(pressed), make(disabled), std::move(cb)));
}

// --- MenuItemLabel ----------------------------------------------------------------------------

RefPtr<MenuItemLabel> MenuItemLabel::create(const RefPtr<Label>& label, Callback cb) {
    return RefPtr<MenuItemLabel>(new MenuItemLabel(label, std::move(cb)));
}

MenuItemLabel::MenuItemLabel(const RefPtr<Label>& label, Callback cb) {
    callback_ = std::move(cb);
    setLabel(label);
}

void MenuItemLabel::setLabel(const RefPtr<Label>& label) {
    if (label_) removeChild(label_.get(), true);
    label_ = label;
    if (label) {
        if (label->getParent()) label->removeFromParentAndCleanup(false);
        label->setAnchorPoint({0, 0});
        label->setPosition(0, 0);
        addChild(label);
        // The label's own colour is read before the disabled colour goes over it; otherwise
        // enabling the item later would bring back the wrong colour.
        color_ = label->getColor();
        if (!enabled_) label->setColor(disabledColor_);
    }
    syncContentSize();
}

void MenuItemLabel::setString(const std::string& text) {
    if (label_) label_->setString(text);
    syncContentSize();
}

void MenuItemLabel::syncContentSize() {
    // The label can be changed without going through this item, so its size is copied again before
    // each hit test, layout and draw.
    if (label_) setContentSize(label_->getContentSize());
}

void MenuItemLabel::setColor(const Color3B& c) {
    color_ = c;
    // While disabled, the colour is only stored; setEnabled applies it later.
    if (label_ && enabled_) label_->setColor(c);
}

void MenuItemLabel::setDisabledColor(const Color3B& c) {
    disabledColor_ = c;
    if (label_ && !enabled_) label_->setColor(c);
}

void MenuItemLabel::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    MenuItem::setEnabled(enabled);
    if (label_) label_->setColor(enabled ? color_ : disabledColor_);
}

void MenuItemLabel::showHighlight(bool on) {
    if (on) {
        // The current scale is saved at the moment of highlighting, so an item scaled to 0.5
        // returns to 0.5. A second "on" without an "off" between would save the zoomed scale as
        // the resting one.
        restScale_ = getScale();
        setScale(restScale_ * PRESSED_ZOOM);
    } else {
        setScale(restScale_);
    }
}

void MenuItemLabel::visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) {
    // Must come before the base visit, which uses the size for the transform and the outline.
    syncContentSize();
    MenuItem::visit(ctx, parentToPixels, parentOpacity);
}
