#pragma once
// A row of buttons. It claims a touch (priority -128, swallowed) only when the touch begins on an
// enabled, visible item, and presses that item when the touch ends on it; dragging off shows the
// item released and a touch ending elsewhere presses nothing. Items can be laid out in a column or
// a row, centred on the menu's position.
#include <initializer_list>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/MenuItem.h"

class Menu : public Layer {
public:
    static constexpr int TOUCH_PRIORITY = -128;

    static RefPtr<Menu> create() { return RefPtr<Menu>(new Menu()); }
    static RefPtr<Menu> create(std::initializer_list<RefPtr<MenuItem>> items);
    static RefPtr<Menu> create(const std::vector<RefPtr<MenuItem>>& items);
    Menu();

    // Switches the row's touches.
    void setEnabled(bool enabled) { setTouchEnabled(enabled); }
    bool isEnabled() const { return isTouchEnabled(); }

    void alignItemsVertically() { alignItemsVerticallyWithPadding(DEFAULT_PADDING); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(DEFAULT_PADDING); }
    void alignItemsHorizontallyWithPadding(float padding);
    // Rows of the given item counts, top to bottom, each row centred.
    void alignItemsInColumns(const std::vector<int>& itemsPerRow, float padding = DEFAULT_PADDING);

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    MenuItem* itemAt(const Point& worldPoint) const;
    std::vector<MenuItem*> items() const;

    static constexpr float DEFAULT_PADDING = 5;

private:
    RefPtr<MenuItem> pressed_;
    int touchId_ = -1;
};
