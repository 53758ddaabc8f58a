/*
 * Turns touches and keys into presses of the menu's items, and lays the items out around the
 * menu's origin. A touch goes through itemAt to find its item; pressed_ and touchId_ then tie the
 * menu to that one touch until it ends, is cancelled or the menu exits. Keyboard presses go
 * through activateItem, which checks the item again before running it. Focus is separate state:
 * focused_ remembers an item even while hasFocus_ is false. The layout methods place items once,
 * so they must be called again after items or their sizes change.
 */
#include "engine/core/Menu.h"

#include "engine/core/Director.h"
#include "engine/core/KeyboardFocus.h"
#include "engine/core/Touch.h"

RefPtr<Menu> Menu::create(std::initializer_list<RefPtr<MenuItem>> items) {
    return create(std::vector<RefPtr<MenuItem>>(items));
}

RefPtr<Menu> Menu::create(const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<Menu> m(new Menu());
    for (const auto& i : items)
        if (i) m->addChild(i.get());
    return m;
}

Menu::Menu() {
    // The fields are set directly because the menu is not running yet; onEnter registers it with
    // these values.
    touchPriority_ = TOUCH_PRIORITY;
    swallows_ = true;
    touchEnabled_ = true;
}

std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> out;
    for (const auto& c : children_)
        if (auto* i = dynamic_cast<MenuItem*>(c.get())) out.push_back(i);
    return out;
}

MenuItem* Menu::itemAt(const Point& worldPoint) const {
    // Topmost first: the last drawn item wins where items overlap.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The size may lag behind the item's content until the next draw, so it is brought up to
        // date before the hit test.
        item->syncContentSize();
        // Testing in the item's own space takes its scale and position into account, so a zoomed
        // item is hit over its zoomed area.
        Point local = item->convertToNodeSpace(worldPoint);
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // One press at a time: while an item is held, a second finger is refused here, and the
    // touchId_ checks keep its events from disturbing the first.
    if (pressed_ || !isVisibleOnScreen()) return false;
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) return false;
    pressed_ = item;
    touchId_ = touch->getId();
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!pressed_ || touch->getId() != touchId_) return;
    // Compares against the pressed item only, so sliding onto a neighbour releases the look
    // without pressing the neighbour, and sliding back restores it.
    bool over = itemAt(touch->getLocation()) == pressed_.get();
    if (over && !pressed_->isSelected()) pressed_->selected();
    if (!over && pressed_->isSelected()) pressed_->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!pressed_ || touch->getId() != touchId_) return;
    // The press state is cleared before the call-back runs, so the menu can already take a new
    // touch from inside it; the local reference keeps the item alive meanwhile.
    RefPtr<MenuItem> item = pressed_;
    pressed_ = nullptr;
    touchId_ = -1;
    bool over = itemAt(touch->getLocation()) == item.get();
    item->unselected();
    if (over) {
        KeepAlive keep(this);
        KeyboardFocus::focus(item.get(), false); // the next key starts here; a mouse user sees no focus
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (!pressed_ || touch->getId() != touchId_) return;
    pressed_->unselected();
    pressed_ = nullptr;
    touchId_ = -1;
}

std::vector<MenuItem*> Menu::focusableItems() const {
    std::vector<MenuItem*> out;
    for (MenuItem* i : items())
        if (i->isEnabled() && i->isVisible()) out.push_back(i);
    return out;
}

void Menu::setFocusedItem(MenuItem* item, bool shown) {
    // An item of another menu is ignored and the focus stays as it was.
    if (item && item->getParent() != this) return;
    if (focused_ && focused_.get() != item) focused_->setFocused(false);
    // With null, focused_ is kept and only hasFocus_ falls, so the row can later be entered again
    // at the same item.
    if (item) focused_ = item;
    hasFocus_ = item != nullptr;
    if (focused_) focused_->setFocused(hasFocus_, shown);
}

void Menu::dropFocus() { setFocusedItem(nullptr); }

bool Menu::activateItem(MenuItem* item) {
    // Unlike focusableItems, this asks for visibility on screen, so an item inside a hidden parent
    // is refused as well.
    if (!item || item->getParent() != this || !item->isEnabled() || !item->isVisibleOnScreen()) return false;
    // The call-back may remove the menu or the item, so both are held until it returns.
    KeepAlive keepMenu(this);
    RefPtr<MenuItem> keep(item);
    item->activate();
    return true;
}

void Menu::bindItemKey(int key, MenuItem* item, unsigned modifiers) {
    RefPtr<MenuItem> held(item); // the row owns the binding, the binding the item; nothing owns the row
    bindKey(
        key,
        [this, held] {
            // Checked at each key press, not when binding: the item may have been removed,
            // disabled or hidden since.
            if (held->getParent() != this || !held->isEnabled() || !held->isVisibleOnScreen()) return;
            KeyboardFocus::focus(held.get());
            activateItem(held.get());
        },
        modifiers);
}

void Menu::onExit() {
    for (MenuItem* i : items()) i->setHovered(false);
    // A press left behind would make onTouchBegan refuse new touches once the menu enters again.
    if (pressed_) {
        pressed_->unselected();
        pressed_ = nullptr;
        touchId_ = -1;
    }
    Layer::onExit();
}

namespace {
Size scaledSize(MenuItem* i) {
    // Sizes are measured with the item's scale, after updating them, so the spacing fits what is
    // drawn.
    i->syncContentSize();
    return {i->getContentSize().width * i->getScaleX(), i->getContentSize().height * i->getScaleY()};
}
} // namespace

void Menu::alignItemsVerticallyWithPadding(float padding) {
    auto list = items();
    // An empty list must leave here, since size() - 1 would wrap round to a huge unsigned number.
    if (list.empty()) return;
    float total = padding * static_cast<float>(list.size() - 1);
    for (auto* i : list) total += scaledSize(i).height;
    // y is the top edge of the next item, starting half the total above the origin. Heights 40, 20
    // and 30 with padding 5 total 100: y starts at 50 and the centres land at 30, -5 and -35. This
    // relies on the centre anchor that MenuItem sets.
    float y = total / 2;
    for (auto* i : list) {
        float h = scaledSize(i).height;
        i->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    auto list = items();
    if (list.empty()) return;
    float total = padding * static_cast<float>(list.size() - 1);
    for (auto* i : list) total += scaledSize(i).width;
    // x is the left edge of the next item. Widths 60 and 100 with padding 10 total 170, so x
    // starts at -85 and the centres land at -55 and 35.
    float x = -total / 2;
    for (auto* i : list) {
        float w = scaledSize(i).width;
        i->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsInColumns(const std::vector<int>& itemsPerRow, float padding) {
    auto list = items();
    std::vector<std::vector<MenuItem*>> rows;
    size_t next = 0;
    for (int n : itemsPerRow) {
        std::vector<MenuItem*> row;
        // Counts are upper limits: four items with counts {2, 3} make two rows of two. Items
        // beyond the sum of the counts keep their old positions, and a count of zero makes no row.
        for (int k = 0; k < n && next < list.size(); ++k) row.push_back(list[next++]);
        if (!row.empty()) rows.push_back(std::move(row));
    }
    if (rows.empty()) return;
    std::vector<float> heights;
    float total = padding * static_cast<float>(rows.size() - 1);
    for (auto& row : rows) {
        float h = 0;
        // The tallest item sets the row's height; the others are centred on the row's middle line
        // below.
        for (auto* i : row) h = std::max(h, scaledSize(i).height);
        heights.push_back(h);
        total += h;
    }
    float y = total / 2;
    for (size_t r = 0; r < rows.size(); ++r) {
        float rowWidth = padding * static_cast<float>(rows[r].size() - 1);
        for (auto* i : rows[r]) rowWidth += scaledSize(i).width;
        float x = -rowWidth / 2;
        for (auto* i : rows[r]) {
            float w = scaledSize(i).width;
            i->setPosition(x + w / 2, y - heights[r] / 2);
            x += w + padding;
        }
        y -= heights[r] + padding;
    }
}
