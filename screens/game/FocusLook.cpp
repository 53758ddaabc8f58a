/*
 * Places labels inside their touch boxes and draws the focus outline round a chosen box in the
 * parent's space. The outline is mapped with the parent's transform alone, so an item's own scale
 * does not move it.
 */
#include "screens/game/FocusLook.h"

RefPtr<CardTextItem> CardTextItem::create(const RefPtr<Label>& label, const Size& card, const Size& touch,
                                          Callback cb) {
    return RefPtr<CardTextItem>(new CardTextItem(label, card, touch, std::move(cb)));
}

// Called here because a virtual call made inside the base constructor would not reach this class's
// version, and both sizes must be set first.
CardTextItem::CardTextItem(const RefPtr<Label>& label, const Size& card, const Size& touch, Callback cb)
    : MenuItemLabel(label, std::move(cb)), card_(card), touch_(touch) {
    syncContentSize();
}

void CardTextItem::syncContentSize() {
    // The touch box replaces the label's size: with a 200 by 80 box and a 120 by 30 text, the
    // label goes to (40, 25).
    setContentSize(touch_);
    if (!label_) return;
    const Size text = label_->getContentSize();
    label_->setPosition((touch_.width - text.width) / 2, (touch_.height - text.height) / 2);
}

Rect CardTextItem::cardBox() const {
    const Point at = getPosition();
    return Rect(at.x - card_.width / 2, at.y - card_.height / 2, card_.width, card_.height);
}

void CardTextItem::visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) {
    MenuItemLabel::visit(ctx, parentToPixels, parentOpacity); // the label's own look: it grows
    if (showsFocus()) drawFocusOutline(ctx, parentToPixels.applyToRect(cardBox()));
}

RefPtr<CardItem> CardItem::create(const Rect& box, Callback cb) {
    return RefPtr<CardItem>(new CardItem(box, std::move(cb)));
}

CardItem::CardItem(const Rect& box, Callback cb) {
    callback_ = std::move(cb);
    setContentSize(box.size);
    setPosition(box.midX(), box.midY());
}

void FocusFrame::visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t) {
    if (shown_ && visible_) MenuItem::drawFocusOutline(ctx, parentToPixels.applyToRect(box_));
}
