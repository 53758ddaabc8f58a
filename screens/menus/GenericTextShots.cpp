// Named states of the text panel for `brivanta-tool shot`: the rules at their start and at their end,
// and the credits, over the main menu's picture.
#include "engine/core/Engine.h"
#include "foundation/Layout.h"
#include "foundation/ShotStates.h"
#include "screens/menus/GenericText.h"

namespace {

RefPtr<GenericText> showPanel(const char* title, const char* const* lines, unsigned int count) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Sprite> back = Sprite::create("menu_principal.png");
    back->setPositionInPixels({Common::CENTER_COORD_X, Common::CENTER_COORD_Y});
    back->setScale(Common::SPRITE_SCALE);
    scene->addChild(back, 0);
    RefPtr<GenericText> panel = GenericText::create();
    panel->setTitle(title);
    panel->setContent(lines, count);
    scene->addChild(panel, 1);
    ShotStates::show(scene, 1);
    return panel;
}

ShotRegistration rules("menus", "rules", [] {
    return showPanel("REGLAMENTO", GenericText::RULE_LINES, GenericText::RULE_LINE_COUNT) != nullptr;
});

ShotRegistration rulesEnd("menus", "rules-end", [] {
    RefPtr<GenericText> panel = showPanel("REGLAMENTO", GenericText::RULE_LINES, GenericText::RULE_LINE_COUNT);
    panel->handleKey(GenericText::PanelKey::End);
    ShotStates::tick();
    return true;
});

ShotRegistration credits("menus", "credits", [] {
    return showPanel("LEGALES", GenericText::CREDIT_LINES, GenericText::CREDIT_LINE_COUNT) != nullptr;
});

} // namespace
