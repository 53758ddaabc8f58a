#pragma once
// The in-game menu's rules: the scrolling text panel with the title "REGLAMENTO" and the rule lines.
#include <functional>

#include "engine/core/Layer.h"
#include "screens/game/GameKeys.h"

class GenericText;

namespace GameRules {

// The panel, owned by the caller; onClose runs once when it closes (it removes itself).
RefPtr<Layer> createPanel(std::function<void(Node*)> onClose);
// Keys for an open rules panel: arrows, PageUp/PageDown are the text panel's; Enter and Esc close.
void key(Layer* panel, const GameKeyPress& press);
// Closes an open rules panel as Esc does.
void close(Layer* panel);

} // namespace GameRules
