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

void key(Layer* panel, const GameKeyPress& press) {
    auto* text = dynamic_cast<GenericText*>(panel);
    if (!text) return;
    switch (press.key) {
    case GameKey::Up: text->handleKey(GenericText::PanelKey::Up); break;
    case GameKey::Down: text->handleKey(GenericText::PanelKey::Down); break;
    case GameKey::Enter:
        if (!press.repeat) text->handleKey(GenericText::PanelKey::Enter);
        break;
    case GameKey::Back:
        if (!press.repeat) text->handleKey(GenericText::PanelKey::Escape);
        break;
    default: break;
    }
}

void close(Layer* panel) {
    if (auto* text = dynamic_cast<GenericText*>(panel)) text->close();
}

} // namespace GameRules
