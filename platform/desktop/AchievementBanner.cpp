#include "platform/desktop/AchievementBanner.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Overlay.h"
#include "engine/core/Sprite.h"
#include "engine/core/Touch.h"

AchievementBanner* AchievementBanner::s_instance = nullptr;

namespace {
// Design units of the 960 x 640 layout.
constexpr float DESIGN_WIDTH = 960, DESIGN_HEIGHT = 640;
constexpr float BANNER_WIDTH = 460, BANNER_HEIGHT = 92, TOP_MARGIN = 12;
constexpr float STAR_SIZE = 64;
constexpr const char* STAR_PICTURE = "estrella_naturaleza.png";
constexpr const char* HEADLINE_FONT = "DINBlack.ttf";
constexpr const char* TITLE_FONT = "DINMittelschrift.TTF";
constexpr double TIME_SLACK = 1e-4;
} // namespace

AchievementBanner* AchievementBanner::getInstance() {
    if (!s_instance) {
        s_instance = new AchievementBanner();
        s_instance->retain();
    }
    return s_instance;
}

void AchievementBanner::resetForTests() {
    if (!s_instance) return;
    AchievementBanner* b = s_instance;
    b->queue_.clear();
    b->shown_ = nullptr;
    b->showing_ = false;
    b->unscheduleUpdate();
    Director::getInstance()->getTouchDispatcher()->removeDelegate(b);
    Overlay::setKeyObserver(nullptr);
    Overlay::remove(b);
    s_instance = nullptr;
    b->release();
}

void AchievementBanner::enqueue(const std::string& title, std::function<void()> shown) {
    // An engine reset took the banner off the screen: the one on show counts as shown.
    if (showing_ && !Overlay::contains(this)) closeCurrent();
    queue_.push_back(Item{title, std::move(shown)});
    if (!showing_) showNext();
}

void AchievementBanner::showNext() {
    if (queue_.empty()) return;
    Item item = std::move(queue_.front());
    queue_.pop_front();
    title_ = item.title;
    shown_ = std::move(item.shown);
    elapsed_ = 0;
    showing_ = true;
    build();
    if (!Overlay::contains(this)) {
        // Registered while banners are on show, not per banner, so a click that closes one banner
        // and brings the next does not change the registrations inside the dispatch.
        Overlay::add(this);
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, TOUCH_PRIORITY, true);
        Overlay::setKeyObserver([this](const KeyEvent&) {
            closeCurrent();
            return true;
        });
    }
    scheduleUpdate();
}

void AchievementBanner::build() {
    removeAllChildren();
    Director* d = Director::getInstance();
    const Size px = d->getWinSizeInPixels();
    const float c = d->getContentScaleFactor();
    const float s = std::min(px.width / DESIGN_WIDTH, px.height / DESIGN_HEIGHT); // pixels per design unit
    const float w = BANNER_WIDTH * s / c, h = BANNER_HEIGHT * s / c;              // points
    setContentSize({w, h});
    setAnchorPoint({0.5f, 1.0f});
    setPosition(px.width / c / 2, px.height / c - TOP_MARGIN * s / c);

    // A gold edge around a dark, nearly opaque back, so the text reads over any scene.
    const float edge = std::max(1.0f, 2 * s / c);
    auto border = LayerColor::create(Color4B{255, 214, 64, 255}, w + 2 * edge, h + 2 * edge);
    border->setPosition(-edge, -edge);
    addChild(border);
    auto back = LayerColor::create(Color4B{24, 32, 48, 248}, w, h);
    addChild(back);
    auto star = Sprite::create(STAR_PICTURE);
    if (star) {
        const Size sz = star->getContentSize();
        const float side = STAR_SIZE * s / c;
        if (sz.width > 0 && sz.height > 0) star->setScale(side / std::max(sz.width, sz.height));
        star->setPosition(h / 2, h / 2);
        addChild(star);
    }
    const float textLeft = h, textWidth = w - h - 10 * s / c;
    auto headline = Label::create(HEADLINE, HEADLINE_FONT, 22 * s / c, Size{textWidth, 0}, TextAlignment::Left);
    headline->setColor(Color3B{255, 214, 64});
    headline->setAnchorPoint({0, 1});
    headline->setPosition(textLeft, h - 12 * s / c);
    addChild(headline);
    auto title = Label::create(title_, TITLE_FONT, 26 * s / c, Size{textWidth, 0}, TextAlignment::Left);
    title->setColor(Color3B{255, 255, 255});
    title->setAnchorPoint({0, 1});
    title->setPosition(textLeft, h - 46 * s / c);
    addChild(title);
}

void AchievementBanner::update(float dt) {
    if (!showing_) return;
    elapsed_ += dt;
    if (elapsed_ + TIME_SLACK >= SHOW_SECONDS) closeCurrent();
}

bool AchievementBanner::onTouchBegan(Touch* touch) {
    if (!showing_) return false;
    const Rect box = boundingBox();
    const bool inside = box.containsPoint(touch->getLocation());
    closeCurrent();
    // A click on the banner is its own; one elsewhere also reaches the game.
    return inside;
}

void AchievementBanner::closeCurrent() {
    if (!showing_) return;
    showing_ = false;
    unscheduleUpdate();
    std::function<void()> shown = std::move(shown_);
    shown_ = nullptr;
    if (queue_.empty()) {
        // Kept alive by s_instance while the overlay and the dispatcher let it go.
        Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
        Overlay::setKeyObserver(nullptr);
        Overlay::remove(this);
        removeAllChildren();
    }
    if (shown) shown();
    if (!showing_) showNext();
}
