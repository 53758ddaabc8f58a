#pragma once
// The in-game menu's rules: the scrolling text panel with the title "REGLAMENTO" and the rule lines.
#include <functional>

#include "engine/core/Layer.h"

class GenericText;

namespace GameRules {

// The panel, owned by the caller; onClose runs once when it closes (it removes itself). It is a
// modal panel with its own keys: arrows, PageUp/PageDown, Home/End scroll; Enter and Esc close.
RefPtr<Layer> createPanel(std::function<void(Node*)> onClose);
// Closes an open rules panel as Esc does.
void close(Layer* panel);

} // namespace GameRules
