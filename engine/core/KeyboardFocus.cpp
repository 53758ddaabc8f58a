/*
 * Routes keys and the pointer to the layers and menus of one scope, the topmost panel or the
 * running scene. The focus is stored in the menus, not here: currentOf asks the rows for it, and
 * focus takes it from the scope's other rows before giving it to one. Rows and stops are gathered
 * afresh for each key, so changes to the tree need no notice. A key is offered to the layers
 * first, and only an unclaimed one moves the focus or presses an item. The only state kept between
 * calls is the hovered item.
 */
#include "engine/core/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/ModalLayer.h"
#include "engine/core/Scene.h"

namespace {

// Nodes under `scope` in tree order, not entering panels nested in it.
template <class F>
void walk(Node* node, Node* scope, const F& visit) {
    // The scope may itself be a panel, so it is exempt; otherwise its whole tree would be skipped.
    if (node != scope && dynamic_cast<ModalLayer*>(node)) return;
    visit(node);
    // Children are iterated in place, so a visitor must not add or remove nodes.
    for (const auto& c : node->getChildren()) walk(c.get(), scope, visit);
}

// Climbs to the nearest enclosing panel, counting the node itself, or else to the root of its
// tree.
Node* scopeOf(Node* node) {
    Node* top = node;
    for (Node* n = node; n; n = n->getParent()) {
        if (dynamic_cast<ModalLayer*>(n)) return n;
        top = n;
    }
    return top;
}

// Uses world space so that items under different parents can be compared.
Point centreOf(const MenuItem* item) {
    const Size& s = item->getContentSize();
    return item->convertToWorldSpace({s.width / 2, s.height / 2});
}

struct Stop {
    Menu* menu;
    MenuItem* item;
};

std::vector<Stop> stopsOf(const std::vector<Menu*>& menus) {
    std::vector<Stop> stops;
    for (Menu* m : menus) {
        auto items = m->focusableItems();
        if (m->isTabStopPerItem()) {
            for (MenuItem* i : items) stops.push_back({m, i});
        } else {
            MenuItem* entry = m->getFocusedItem();
            // A remembered item that can no longer take the focus gives way to the row's first.
            // front() needs a non-empty list, which menusOf ensures by leaving out rows without
            // focusable items.
            if (std::find(items.begin(), items.end(), entry) == items.end()) entry = items.front();
            stops.push_back({m, entry});
        }
    }
    return stops;
}

// The focused row and item of a scope, if the item can still take the focus.
Stop currentOf(const std::vector<Menu*>& menus) {
    for (Menu* m : menus) {
        if (!m->hasFocus()) continue;
        auto items = m->focusableItems();
        MenuItem* f = m->getFocusedItem();
        // A row whose focused item is no longer focusable is passed over, so the scope then counts
        // as having no focus.
        if (std::find(items.begin(), items.end(), f) != items.end()) return {m, f};
    }
    return {nullptr, nullptr};
}

// The best item in `direction` from `from`: ahead of it, preferring those on its line.
MenuItem* nearest(const Point& from, const Point& direction, const std::vector<MenuItem*>& candidates,
                  const MenuItem* exclude) {
    MenuItem* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (MenuItem* c : candidates) {
        if (c == exclude) continue;
        Point d = centreOf(c) - from;
        // For a unit direction, along is the distance ahead and across the sideways offset, both
        // in points.
        float along = d.x * direction.x + d.y * direction.y;
        float across = std::fabs(d.x * direction.y - d.y * direction.x);
        // The half point keeps items level with the start from counting as ahead through rounding.
        if (along <= 0.5f) continue;
        // Sideways offset costs double: an item 100 ahead on the line scores 100 and beats one 60
        // ahead and 30 aside, which scores 120. On a tie the earlier candidate stays.
        float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// Wrapping: the farthest item behind `from` on its own line.
MenuItem* wrapped(const MenuItem* from, const Point& direction, const std::vector<MenuItem*>& candidates) {
    Point origin = centreOf(from);
    const Size& s = from->getContentSize();
    // Half the longer side: a 100 x 40 item accepts centres up to 50 points off its line.
    float tolerance = std::max(s.width, s.height) / 2;
    MenuItem* best = nullptr;
    float bestAlong = 0;
    for (MenuItem* c : candidates) {
        if (c == from) continue;
        Point d = centreOf(c) - origin;
        float along = d.x * direction.x + d.y * direction.y;
        float across = std::fabs(d.x * direction.y - d.y * direction.x);
        if (across > tolerance || along >= -0.5f) continue;
        // The most negative value is the farthest behind: going right from x = 200 with items at 0
        // and 100, the one at 0 gives -200 and wins.
        if (along < bestAlong) {
            bestAlong = along;
            best = c;
        }
    }
    return best;
}

} // namespace

KeyboardFocus::KeyboardFocus() = default;
KeyboardFocus::~KeyboardFocus() = default;

Node* KeyboardFocus::activeScope() {
    if (ModalLayer* panel = ModalLayer::topmost()) return panel;
    return Director::getInstance()->getRunningScene();
}

std::vector<Menu*> KeyboardFocus::menusOf(Node* scope) {
    std::vector<Menu*> menus;
    if (!scope) return menus;
    walk(scope, scope, [&](Node* n) {
        auto* m = dynamic_cast<Menu*>(n);
        if (m && m->isRunning() && m->isEnabled() && m->isVisibleOnScreen() && !m->focusableItems().empty())
            menus.push_back(m);
    });
    // The sort must be stable so that rows of equal focus order stay in tree order.
    std::stable_sort(menus.begin(), menus.end(), [](Menu* a, Menu* b) { return a->getFocusOrder() < b->getFocusOrder(); });
    return menus;
}

// Does nothing unless the item is a direct child of a Menu. Panels nested in the scope, and the
// scene around a panel, keep their own focus.
void KeyboardFocus::focus(MenuItem* item, bool shown) {
    auto* menu = item ? dynamic_cast<Menu*>(item->getParent()) : nullptr;
    if (!menu) return;
    walk(scopeOf(menu), scopeOf(menu), [&](Node* n) {
        if (auto* m = dynamic_cast<Menu*>(n); m && m != menu && m->hasFocus()) m->dropFocus();
    });
    menu->setFocusedItem(item, shown);
}

MenuItem* KeyboardFocus::focusedItem() { return currentOf(menusOf(activeScope())).item; }

bool KeyboardFocus::dispatchKeyDown(const KeyEvent& event) {
    Node* scope = activeScope();
    if (!scope) return false;
    KeepAlive keepScope(scope);
    // Handlers may remove layers while the loops below run, so the layers are collected first and
    // held by reference.
    std::vector<RefPtr<Layer>> layers;
    walk(scope, scope, [&](Node* n) {
        if (auto* l = dynamic_cast<Layer*>(n); l && l->isRunning() && l->isVisibleOnScreen()) layers.emplace_back(l);
    });
    std::reverse(layers.begin(), layers.end()); // innermost and latest first
    // All layers get this pass before any gets the second, so an outer layer's onKeyPressed comes
    // before an inner layer's second-pass binding.
    for (auto& l : layers)
        if (l->runKeyBinding(event, true) || l->onKeyPressed(event)) return true;
    for (auto& l : layers)
        if (l->runKeyBinding(event, false)) return true;

    bool shift = event.has(KEYMOD_SHIFT);
    // Shift does not count here, so Shift+Tab still gets through.
    bool plain = (event.modifiers & (KEYMOD_CTRL | KEYMOD_ALT)) == 0;
    if (!plain) return false;
    switch (event.key) {
    case Key::TAB: return moveByTab(scope, shift);
    case Key::LEFT: return moveByArrow(scope, {-1, 0});
    case Key::RIGHT: return moveByArrow(scope, {1, 0});
    case Key::UP: return moveByArrow(scope, {0, 1});
    case Key::DOWN: return moveByArrow(scope, {0, -1});
    case Key::ENTER:
    case Key::SPACE: {
        Stop current = currentOf(menusOf(scope));
        // Without a focused item the key stays unclaimed, whereas Tab and the arrows would set a
        // focus.
        if (!current.item) return false;
        if (event.repeat) return true; // held: pressed once
        return current.menu->activateItem(current.item);
    }
    default: return false;
    }
}

void KeyboardFocus::dispatchKeyUp(const KeyEvent& event) {
    Node* scope = activeScope();
    if (!scope) return;
    KeepAlive keepScope(scope);
    std::vector<RefPtr<Layer>> layers;
    walk(scope, scope, [&](Node* n) {
        if (auto* l = dynamic_cast<Layer*>(n); l && l->isRunning() && l->isVisibleOnScreen()) layers.emplace_back(l);
    });
    // Unlike a press, a release reaches every collected layer; none can claim it.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) (*it)->onKeyReleased(event);
}

bool KeyboardFocus::moveByTab(Node* scope, bool backwards) {
    auto menus = menusOf(scope);
    auto stops = stopsOf(menus);
    if (stops.empty()) return false;
    Stop current = currentOf(menus);
    // The default when nothing is focused: the first stop, or the last when going backwards.
    size_t n = stops.size(), next = backwards ? n - 1 : 0;
    for (size_t i = 0; i < n; ++i) {
        // A stop's menu is never null, so without a current row the first comparison fails before
        // current.menu is dereferenced.
        bool same = stops[i].menu == current.menu && (!current.menu->isTabStopPerItem() || stops[i].item == current.item);
        if (current.item && same) {
            // Adding n first keeps the unsigned index from going below zero: with 3 stops, back
            // from 0 gives (0 + 3 - 1) % 3 = 2.
            next = backwards ? (i + n - 1) % n : (i + 1) % n;
            break;
        }
    }
    focus(stops[next].item);
    return true;
}

// Tries the focused row, then wrapping within it, and only then the other rows, so a wrapping row
// can keep the arrow from leaving it. Returns false only when the scope has no usable row.
bool KeyboardFocus::moveByArrow(Node* scope, const Point& direction) {
    auto menus = menusOf(scope);
    if (menus.empty()) return false;
    Stop current = currentOf(menus);
    if (!current.item) {
        focus(stopsOf(menus).front().item);
        return true;
    }
    auto own = current.menu->focusableItems();
    Point from = centreOf(current.item);
    MenuItem* target = nearest(from, direction, own, current.item);
    if (!target && current.menu->isFocusWrap()) target = wrapped(current.item, direction, own);
    if (!target) {
        std::vector<MenuItem*> others;
        for (Menu* m : menus)
            if (m != current.menu) {
                auto items = m->focusableItems();
                others.insert(others.end(), items.begin(), items.end());
            }
        target = nearest(from, direction, others, nullptr);
        // Entering a one-stop row lands on its own focused item.
        if (target) {
            // The cast relies on focusable items being direct children of their menu.
            auto* row = static_cast<Menu*>(target->getParent());
            auto rowItems = row->focusableItems();
            MenuItem* remembered = row->getFocusedItem();
            if (!row->isTabStopPerItem() && std::find(rowItems.begin(), rowItems.end(), remembered) != rowItems.end())
                target = remembered;
        }
    }
    if (!target) return true; // at the edge: the key is still the focus's
    focus(target);
    return true;
}

void KeyboardFocus::hover(const Point& location) {
    MenuItem* under = nullptr;
    auto menus = menusOf(activeScope());
    // Rows are asked from last to first in Tab order, and the first hit wins where they overlap.
    for (auto it = menus.rbegin(); it != menus.rend() && !under; ++it) under = (*it)->itemAt(location);
    // Moving within one item, or across empty space, changes nothing.
    if (under == hovered_.get()) return;
    if (hovered_) hovered_->setHovered(false);
    hovered_ = under;
    if (hovered_) hovered_->setHovered(true);
}

void KeyboardFocus::clearHover() {
    if (hovered_) hovered_->setHovered(false);
    hovered_ = nullptr;
}
