#pragma once
// A row of buttons. It claims a touch (priority -128, swallowed) only when the touch begins on an
// enabled, visible item, and presses that item when the touch ends on it; dragging off shows the
// item released and a touch ending elsewhere presses nothing. Items can be laid out in a column or
// a row, centred on the menu's position. The keyboard walks the items too (see KeyboardFocus): Tab
// and Shift+Tab go through the rows of the active panel, the arrows move to the nearest item in
// their direction, Enter and Space press the focused item; a touch that presses an item moves the
// focus to it.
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
    void alignItemsVerticallyWithPadding(float paddingPoints);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(DEFAULT_PADDING); }
    void alignItemsHorizontallyWithPadding(float paddingPoints);
    // Rows of the given item counts, top to bottom, each row centred.
    void alignItemsInColumns(const std::vector<int>& itemsPerRow, float paddingPoints = DEFAULT_PADDING);

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    MenuItem* itemAt(const Point& worldPoint) const;
    std::vector<MenuItem*> items() const;

    // --- Keyboard focus -----------------------------------------------------------------------
    // Arrows wrap round from the last item of a line to the first (off by default).
    void setFocusWrap(bool wrap) { focusWrap_ = wrap; }
    bool isFocusWrap() const { return focusWrap_; }
    // Tab stops at every item (the default) or at the row once, entering it at its focused item.
    void setTabStopPerItem(bool perItem) { tabStopPerItem_ = perItem; }
    bool isTabStopPerItem() const { return tabStopPerItem_; }
    // Rows of one panel take Tab in ascending focus order, ties in tree order (default 0).
    void setFocusOrder(int order) { focusOrder_ = order; }
    int getFocusOrder() const { return focusOrder_; }
    // Enabled, visible items in the row's order: the ones the keyboard can reach.
    std::vector<MenuItem*> focusableItems() const;
    // The item that has the focus, or had it last while another row has it (borrowed; may be null).
    MenuItem* getFocusedItem() const { return focused_.get(); }
    bool hasFocus() const { return hasFocus_; }
    // Gives one of this row's items the focus (null: the row loses it), shown on the item or not
    // (after a click). KeyboardFocus::focus also takes the focus from the panel's other rows; this
    // does not.
    void setFocusedItem(MenuItem* item, bool shown = true);
    void dropFocus();
    // Presses an item as a touch would; false when it is not an enabled, visible item of this row.
    bool activateItem(MenuItem* item);
    // A key that presses one item (1/2/3 for answers, 'm' for Menú principal) while the row is in
    // the active key scope: it moves the focus there and presses it, with the same checks.
    void bindItemKey(int key, MenuItem* item, unsigned modifiers = KEYMOD_NONE);

    static constexpr float DEFAULT_PADDING = 5; // points

private:
    RefPtr<MenuItem> pressed_;
    int touchId_ = -1;
    RefPtr<MenuItem> focused_;
    bool hasFocus_ = false;
    bool focusWrap_ = false;
    bool tabStopPerItem_ = true;
    int focusOrder_ = 0;
};
