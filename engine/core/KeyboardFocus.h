#pragma once
// The keyboard and the mouse pointer on the screen's button rows. Keys go to the active scope: the
// topmost open panel (ModalLayer), or the running scene when no panel is open; nothing outside it
// hears them. In the scope, a pressed key goes to
//   1. its visible layers' key bindings and onKeyPressed (Layer::bindKey), innermost layer first;
//   2. Tab / Shift+Tab: the next / previous stop among its button rows (Menu), wrapping round;
//   3. the arrows: the nearest enabled, visible item in that direction in the focused row (wrapping
//      if the row says so), else in the scope's other rows;
//   4. Enter / Space: the focused item is pressed through its call-back (held keys do not repeat it).
// The first key of a scope without focus focuses its first stop. The director owns one instance;
// text fields and the Back key are handled before any of this (Director::keyDown).
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/Ref.h"

class Menu;
class MenuItem;
class Node;

class KeyboardFocus {
public:
    KeyboardFocus();
    ~KeyboardFocus();
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

    // The topmost open panel, or the running scene; null with no scene. Borrowed.
    static Node* activeScope();
    // The running button rows of a scope that have a reachable item, in Tab order (not entering
    // panels nested in it). Borrowed.
    static std::vector<Menu*> menusOf(Node* scope);
    // Gives the item the focus and takes it from every other row of its scope. A click moves the
    // focus without showing it (shown = false); the next navigation key shows it.
    static void focus(MenuItem* item, bool shown = true);
    // The focused item of the active scope, or null. Borrowed.
    static MenuItem* focusedItem();

    // True when something in the active scope took the key.
    bool dispatchKeyDown(const KeyEvent& event);
    void dispatchKeyUp(const KeyEvent& event);

    // The pointer without a button at a point (points, y up): the item under it in the active scope
    // shows its pressed look until the pointer leaves it.
    void hover(const Point& location);
    void clearHover();
    MenuItem* hoveredItem() const { return hovered_.get(); }

private:
    bool moveByTab(Node* scope, bool backwards);
    bool moveByArrow(Node* scope, const Point& direction);

    RefPtr<MenuItem> hovered_;
};
