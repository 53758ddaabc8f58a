#pragma once
// The game's keyboard focus look: the button's pressed look with the engine's two-band outline round
// it, so the focus shows on every background (the art's pressed pictures are close to the normal ones).
#include "engine/core/MenuItem.h"

inline void showFocus(MenuItem* item, bool on) {
    item->setFocusOutlineAlways(true);
    item->setFocused(on);
}
