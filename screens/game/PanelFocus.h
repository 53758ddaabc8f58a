#pragma once
// Keyboard walks over the game screen's panels. The panels keep the engine's focus (KeyboardFocus,
// Menu's focused item) and its look; what differs from the engine's own walk is the order: the
// game's pictures put their buttons in reading order (top to bottom, then left to right), and a
// panel's keys stay inside it.
#include <vector>

#include "engine/core/KeyEvent.h"
#include "engine/core/Menu.h"
#include "engine/core/ModalLayer.h"

namespace PanelFocus {
// The reachable buttons of the rows, in reading order (borrowed).
std::vector<MenuItem*> readingOrder(const std::vector<Menu*>& rows);
// Tab, ↓ and → forward; Shift+Tab, ↑ and ← back, wrapping round; the first key focuses the first
// (or, going back, the last) button. True when the key was one of those.
bool walk(const std::vector<Menu*>& rows, const KeyEvent& event);
} // namespace PanelFocus

// A modal panel whose buttons the keys walk in reading order; Enter and Space press the focused
// one (the engine's activation), Back runs the panel's back handler. The parent owns the panel.
class ReadingOrderPanel : public ModalLayer {
public:
    static RefPtr<ReadingOrderPanel> create() { return RefPtr<ReadingOrderPanel>(new ReadingOrderPanel()); }
    bool onKeyPressed(const KeyEvent& event) override;
};
