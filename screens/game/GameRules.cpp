/*
 * Wraps a GenericText as a plain Layer: createPanel fills it and passes its back callback on to
 * onClose, while close() ignores null or any other layer.
 */
#include "screens/game/GameRules.h"

#include "screens/menus/GenericText.h"

namespace GameRules {

RefPtr<Layer> createPanel(std::function<void(Node*)> onClose) {
    RefPtr<GenericText> panel = GenericText::create();
    panel->setTitle("REGLAMENTO");
    panel->setContent(GenericText::RULE_LINES, GenericText::RULE_LINE_COUNT);
    panel->setBack([onClose](GenericText* text) {
        if (onClose) onClose(text);
    });
    return panel;
}

void close(Layer* panel) {
    if (auto* text = dynamic_cast<GenericText*>(panel)) text->close();
}

} // namespace GameRules
