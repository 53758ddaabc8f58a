/*
 * Shows a framed modal text panel whose content is either one fixed block or a column of
 * paragraphs that scrolls inside a clipped area. Keys, wheel, drags and glides all end in
 * setOffset, which clamps the offset and places the content from it. One per-frame callback under
 * FRAME_KEY both samples the finger's speed and runs the glide, so it is scheduled while either
 * needs it and removed when neither does. Positions are in pixels with y growing upwards, so long
 * text runs on below the area's bottom edge. Closing happens once, whichever input asks for it.
 */
#include "screens/menus/GenericText.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"
#include "foundation/Layout.h"

namespace {
constexpr const char* FRAME_PICTURE = "recuadro_texto.png";
constexpr const char* TITLE_FONT = "DINBlack.ttf";
constexpr const char* TEXT_FONT = "DINMittelschrift.TTF";
constexpr const char* FRAME_KEY = "generic-text-frame";
// A release this many frames after the finger last moved is a stop, not a flick.
constexpr int FLICK_FRAMES = 3;
constexpr float MIN_FLICK_SPEED = 0.5f;
constexpr int WHEEL_LINES = 3;
} // namespace

// --- The scrolling area ------------------------------------------------------------------------

GenericText::ContentLayer::ContentLayer() {
    setTouchMode(CONTENT_TOUCH_PRIORITY, true);
    setTouchEnabled(true);
}

void GenericText::ContentLayer::setSize(float width, float height, const Size& wrap, const Point& topLeft) {
    width_ = width;
    height_ = height;
    wrap_ = wrap;
    topLeft_ = topLeft;
    setScissorRect(Rect(topLeft.x, topLeft.y - height, width, height));
}

void GenericText::ContentLayer::setContent(Node* content, float contentEnd) {
    if (content_) removeChild(content_.get(), true);
    content_ = content;
    contentEnd_ = contentEnd;
    offset_ = 0;
    stopGlide();
    if (content_) {
        startPos_ = content_->getPositionInPixels();
        if (!content_->getParent()) addChild(content_, 1);
    }
}

// How far the content's end lies beyond the area, or 0 when it fits. With the top at 500, a height
// of 300 and content ending at -50, the area's bottom is 200 and 250 pixels can be scrolled.
float GenericText::ContentLayer::maxScroll() const {
    float over = vertical_ ? (topLeft_.y - height_) - contentEnd_ : contentEnd_ - (topLeft_.x + width_);
    return std::max(0.0f, over);
}

float GenericText::ContentLayer::scrollOffset() const { return offset_; }

// The place is worked out from startPos_ each time, not from the last place, so offset 0 puts the
// content exactly where it began.
void GenericText::ContentLayer::setOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, maxScroll());
    if (content_)
        content_->setPositionInPixels(vertical_ ? Point{startPos_.x, startPos_.y + offset_}
                                                : Point{startPos_.x - offset_, startPos_.y});
}

// Returns the distance really moved: 30 asked for with 10 left gives 10, and at a bound it is 0.
float GenericText::ContentLayer::scrollBy(float pixels) {
    stopGlide();
    float before = offset_;
    setOffset(offset_ + pixels);
    return offset_ - before;
}

void GenericText::ContentLayer::scrollToStart() {
    stopGlide();
    setOffset(0);
}

void GenericText::ContentLayer::scrollToEnd() {
    stopGlide();
    setOffset(maxScroll());
}

bool GenericText::ContentLayer::inArea(const Point& p) const {
    return p.x >= topLeft_.x && p.x <= topLeft_.x + width_ && p.y <= topLeft_.y && p.y >= topLeft_.y - height_;
}

bool GenericText::ContentLayer::onTouchBegan(Touch* touch) {
    dragged_ = false;
    menuClaimed_ = false;
    Point p = touch->getLocationInPixels();
    if (touchId_ >= 0 || !inArea(p)) return false;
    touchId_ = touch->getId();
    pressPoint_ = lastTouch_ = p;
    frameMove_ = flickSpeed_ = 0;
    framesSinceMove_ = 0;
    // If the content is itself a menu, it is offered the press as well and keeps its claim until
    // the touch ends or turns into a drag.
    if (auto* menu = dynamic_cast<Menu*>(content_.get())) menuClaimed_ = menu->isEnabled() && menu->onTouchBegan(touch);
    // A glide goes on under a tap; it gives way only when this touch becomes a drag.
    schedule(FRAME_KEY, [this](float dt) { frame(dt); }, 0);
    return true;
}

void GenericText::ContentLayer::onTouchMoved(Touch* touch) {
    Point p = touch->getLocationInPixels();
    float moved = 0;
    if (!dragged_) {
        // Measured from the press point, so a slow drag becomes a drag too.
        if (std::hypot(p.x - pressPoint_.x, p.y - pressPoint_.y) <= DRAG_THRESHOLD * Common::SPRITE_SCALE) return;
        dragged_ = true;
        // The finger is still down here, so stopGlide leaves the frame callback running to sample
        // the drag.
        stopGlide();
        if (menuClaimed_) {
            static_cast<Menu*>(content_.get())->onTouchCancelled(touch);
            menuClaimed_ = false;
        }
        // The first step covers the whole way from the press point, so the text catches up with
        // the finger.
        moved = forwardOf(p - pressPoint_);
    } else {
        moved = forwardOf(p - lastTouch_);
    }
    lastTouch_ = p;
    setOffset(offset_ + moved);
    frameMove_ += moved;
}

void GenericText::ContentLayer::onTouchEnded(Touch* touch) {
    if (touch->getId() != touchId_) return;
    touchId_ = -1;
    if (menuClaimed_) {
        menuClaimed_ = false;
        auto* menu = static_cast<Menu*>(content_.get());
        if (dragged_)
            menu->onTouchCancelled(touch);
        else
            menu->onTouchEnded(touch);
    }
    // Movement since the last frame has not been sampled yet; it counts as the flick's speed, in
    // pixels per frame.
    if (frameMove_ != 0) {
        flickSpeed_ = frameMove_;
        framesSinceMove_ = 0;
    }
    // A glide needs a drag, a recent move and enough speed. A tap leaves a running glide alone,
    // and only with no glide is the callback removed.
    if (dragged_ && framesSinceMove_ <= FLICK_FRAMES && std::fabs(flickSpeed_) >= MIN_FLICK_SPEED)
        startGlide(std::fabs(flickSpeed_), flickSpeed_ > 0 ? 1 : -1);
    else if (!isGliding())
        unschedule(FRAME_KEY);
    dragged_ = false;
}

void GenericText::ContentLayer::onTouchCancelled(Touch* touch) {
    if (touch->getId() != touchId_) return;
    touchId_ = -1;
    if (menuClaimed_) static_cast<Menu*>(content_.get())->onTouchCancelled(touch);
    menuClaimed_ = false;
    dragged_ = false;
    if (!isGliding()) unschedule(FRAME_KEY);
}

void GenericText::ContentLayer::startGlide(float speed, int direction) {
    scrollSpeed_ = speed;
    scrollDirection_ = direction;
    scrollTime_ = 0;
    schedule(FRAME_KEY, [this](float dt) { frame(dt); }, 0);
}

void GenericText::ContentLayer::stopGlide() {
    // -1 marks no glide. The callback stays while a finger is down, because frame still has to
    // sample it.
    scrollSpeed_ = -1;
    scrollTime_ = 0;
    if (touchId_ < 0) unschedule(FRAME_KEY);
}

void GenericText::ContentLayer::frame(float dt) {
    if (touchId_ >= 0) {
        if (frameMove_ != 0) {
            flickSpeed_ = frameMove_;
            framesSinceMove_ = 0;
        } else {
            ++framesSinceMove_;
        }
        frameMove_ = 0;
    }
    if (!(scrollSpeed_ > 0)) return;
    scrollTime_ += dt;
    float target = offset_ + scrollSpeed_ * static_cast<float>(scrollDirection_);
    setOffset(target);
    if (offset_ != target) { // a bound stopped it
        stopGlide();
        return;
    }
    // The time since the start is taken off on every frame, so braking grows: with frames of 0.02
    // s the first three take off 0.02, 0.04 and 0.06 times FRICTION.
    scrollSpeed_ -= scrollTime_ * FRICTION;
    if (!(scrollSpeed_ > 0)) stopGlide();
}

// --- The panel ---------------------------------------------------------------------------------

GenericText::GenericText()
    : areaHeight_(Common::GENERICTEXT_CONTENT_HEIGHT), areaWidth_(Common::GENERICTEXT_CONTENT_WIDTH),
      wrap_(Common::GENERICTEXT_CONTENT_SIZE), topLeft_(Common::GENERICTEXT_CONTENT_COORD) {
    RefPtr<Sprite> frame = Sprite::create(FRAME_PICTURE);
    frame->setPositionInPixels({Common::CENTER_COORD_X, Common::CENTER_COORD_Y});
    frame->setScale(Common::SPRITE_SCALE);
    addChild(frame, 0);
    // A touch that the text area does not take (one that begins on the frame) closes the panel
    // when it ends; so do Esc (Back) and Enter.
    setTapHandler([this](Touch*) { close(); });
    setBackHandler([this] {
        close();
        return true;
    });
    const struct {
        int key;
        PanelKey action;
        bool repeats;
    } keys[] = {{::Key::UP, PanelKey::Up, true},        {::Key::DOWN, PanelKey::Down, true}, {::Key::PAGE_UP, PanelKey::PageUp, true},
                {::Key::PAGE_DOWN, PanelKey::PageDown, true}, {::Key::HOME, PanelKey::Home, false}, {::Key::END, PanelKey::End, false},
                {::Key::ENTER, PanelKey::Enter, false}};
    for (const auto& k : keys) {
        // The closure outlives the keys array, so it holds its own copy of the action.
        PanelKey action = k.action;
        bindKey(k.key, [this, action] { handleKey(action); }, KEYMOD_NONE, k.repeats);
    }
}

void GenericText::setTitle(const std::string& text) {
    if (title_) removeChild(title_.get(), true);
    title_ = Label::create(text, TITLE_FONT, Common::GENERICTEXT_TITLE_FONT_SIZE);
    title_->setPositionInPixels(Common::GENERICTEXT_TITLE_COORD);
    addChild(title_, 1);
}

void GenericText::setContent(const std::string& text) {
    if (fixedText_) removeChild(fixedText_.get(), true);
    fixedText_ = Label::create(text, TEXT_FONT, Common::GENERICTEXT_CONTENT_FONT_SIZE, wrap_, TextAlignment::Left);
    fixedText_->setColor(Colors::BLACK);
    fixedText_->setAnchorPoint({0, 1});
    fixedText_->setPositionInPixels(topLeft_);
    addChild(fixedText_, 1);
}

void GenericText::setContent(const char* const* lines, unsigned int count) {
    std::vector<std::string> v;
    for (unsigned int i = 0; lines && i < count; ++i) v.emplace_back(lines[i] ? lines[i] : "");
    setContent(v);
}

void GenericText::setContent(const std::vector<std::string>& lines) {
    RefPtr<Node> content = Node::create();
    float y = topLeft_.y;
    float bottom = topLeft_.y;
    for (size_t i = 0; i < lines.size(); ++i) {
        RefPtr<Label> label =
            Label::create(lines[i], TEXT_FONT, Common::GENERICTEXT_CONTENT_FONT_SIZE, wrap_, TextAlignment::Left);
        // The paragraphs read as the engine's disabled text buttons: grey, and they take no touches.
        label->setColor(Colors::GREY_DISABLED);
        label->setAnchorPoint({0, 1});
        label->setPositionInPixels({topLeft_.x, y});
        float h = label->getContentSizeInPixels().height;
        // bottom leaves out the gap after the last paragraph. From a top of 500 with heights 100
        // and 60 and a gap of 20, the first ends at 400, the second starts at 380 and ends at 320.
        bottom = y - h;
        y = bottom - Common::GENERICTEXT_CONTENT_OFFSET;
        content->addChild(label, 1);
    }
    if (!contentLayer_) {
        contentLayer_ = ContentLayer::create();
        contentLayer_->setSize(areaWidth_, areaHeight_, wrap_, topLeft_);
        addChild(contentLayer_, 1);
    }
    contentLayer_->setContent(content.get(), bottom);
}

float GenericText::lineStep() const {
    return Common::GENERICTEXT_CONTENT_FONT_SIZE * Director::getInstance()->getContentScaleFactor() * 1.25f;
}

// A page is the area less one line, so a line of the old page stays in view; an area of 300 and a
// line of 50 give 250. It never drops below one line.
float GenericText::pageStep() const { return std::max(lineStep(), areaHeight_ - lineStep()); }

bool GenericText::handleKey(PanelKey key) {
    if (closed_) return false;
    ContentLayer* c = contentLayer_.get();
    switch (key) {
    case PanelKey::Enter:
    case PanelKey::Escape: close(); return true;
    default: break;
    }
    if (!c) return false;
    switch (key) {
    case PanelKey::Up: c->scrollBy(-lineStep()); break;
    case PanelKey::Down: c->scrollBy(lineStep()); break;
    case PanelKey::PageUp: c->scrollBy(-pageStep()); break;
    case PanelKey::PageDown: c->scrollBy(pageStep()); break;
    case PanelKey::Home: c->scrollToStart(); break;
    case PanelKey::End: c->scrollToEnd(); break;
    default: break;
    }
    return true;
}

void GenericText::scrollWheel(float notches) {
    if (closed_ || !contentLayer_ || !std::isfinite(notches)) return;
    // Positive notches scroll back towards the start: with a line step of 50, one notch moves 150
    // pixels back.
    contentLayer_->scrollBy(-notches * WHEEL_LINES * lineStep());
}

// closed_ is set before anything else so that a call made during the removal does nothing. The
// callback runs after the panel has left its parent, and keep holds it alive until then.
void GenericText::close() {
    if (closed_) return;
    closed_ = true;
    RefPtr<GenericText> keep(this);
    removeFromParentAndCleanup(true);
    if (back_) back_(this);
}

// Null when the topmost modal layer is some other kind of panel.
GenericText* GenericText::topmost() { return dynamic_cast<GenericText*>(ModalLayer::topmost()); }
