#pragma once
// The game's keyboard focus look: the button's pressed look with the engine's two-band outline round
// it, so the focus shows on every background (the art's pressed pictures are close to the normal ones).
// Buttons laid over a card of a picture (the answers, the category grid) frame that card instead of
// their touch box, which is larger.
#include "engine/core/MenuItem.h"

inline void showFocus(MenuItem* item, bool on) {
    item->setFocusOutlineAlways(true);
    item->setFocused(on);
}

// A text button on a card of the picture: the outline frames the card, a box of `card` points
// centred on the item's position in its parent, so the pressed look's zoom leaves it in place. The
// touch box is `touch` points, the label (whose box may be smaller) centred in it. The item owns
// the label.
class CardTextItem : public MenuItemLabel {
public:
    static RefPtr<CardTextItem> create(const RefPtr<Label>& label, const Size& card, const Size& touch, Callback cb);
    CardTextItem(const RefPtr<Label>& label, const Size& card, const Size& touch, Callback cb);

    // The card's box in the parent's space (points).
    Rect cardBox() const;
    void syncContentSize() override;
    void visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) override;

private:
    Size card_;
    Size touch_;
};

// A button that is a card of the picture itself (the category grid): no picture of its own, the
// touch box is the card and the focus outline frames it. `box` is in the parent's space (points).
class CardItem : public MenuItem {
public:
    static RefPtr<CardItem> create(const Rect& box, Callback cb);
    CardItem(const Rect& box, Callback cb);
};

// The focus outline round a box of its parent that is no button (the sound panel's volume slider):
// drawn while shown. `box` is in the parent's space (points).
class FocusFrame : public Node {
public:
    static RefPtr<FocusFrame> create(const Rect& box) { return RefPtr<FocusFrame>(new FocusFrame(box)); }
    explicit FocusFrame(const Rect& box) : box_(box) {}
    void setShown(bool shown) { shown_ = shown; }
    bool isShown() const { return shown_; }
    void visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) override;

private:
    Rect box_;
    bool shown_ = false;
};
