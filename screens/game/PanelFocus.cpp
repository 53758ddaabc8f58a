/*
 * Orders a panel's buttons by where they stand on the screen and moves the engine's keyboard focus
 * one step along that order, wrapping at both ends. The list is rebuilt for each key handled, so
 * no position is stored between presses.
 */
#include "screens/game/PanelFocus.h"

#include <algorithm>

#include "engine/core/KeyboardFocus.h"

namespace PanelFocus {

std::vector<MenuItem*> readingOrder(const std::vector<Menu*>& rows) {
    std::vector<MenuItem*> items;
    for (Menu* row : rows) {
        auto reachable = row->focusableItems();
        items.insert(items.end(), reachable.begin(), reachable.end());
    }
    auto centre = [](const MenuItem* i) {
        const Size& size = i->getContentSize();
        return i->convertToWorldSpace({size.width / 2, size.height / 2});
    };
    std::stable_sort(items.begin(), items.end(), [&](MenuItem* a, MenuItem* b) {
        const Point ca = centre(a), cb = centre(b);
        if (ca.y != cb.y) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    return items;
}

bool walk(const std::vector<Menu*>& rows, const KeyEvent& event) {
    if ((event.modifiers & (KEYMOD_CTRL | KEYMOD_ALT)) != 0) return false;
    bool forward;
    switch (event.key) {
    case Key::TAB: forward = !event.has(KEYMOD_SHIFT); break;
    case Key::DOWN:
    case Key::RIGHT: forward = true; break;
    case Key::UP:
    case Key::LEFT: forward = false; break;
    default: return false;
    }
    const std::vector<MenuItem*> items = readingOrder(rows);
    // With no reachable button the key is still claimed, so it does not leave the panel.
    if (items.empty()) return true;
    const int n = static_cast<int>(items.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (items[static_cast<size_t>(i)]->isFocused()) at = i;
    // Going back adds n - 1 instead of subtracting 1, so the left side of % is never negative:
    // with 4 buttons, back from 0 gives (0 + 3) % 4 = 3.
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    KeyboardFocus::focus(items[static_cast<size_t>(next)]);
    return true;
}

} // namespace PanelFocus

bool ReadingOrderPanel::onKeyPressed(const KeyEvent& event) {
    return PanelFocus::walk(KeyboardFocus::menusOf(this), event);
}
