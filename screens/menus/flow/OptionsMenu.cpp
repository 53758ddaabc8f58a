/*
 * Shows the options entries and opens one panel at a time over them. An entry's callback makes its
 * panel, gives it enableMenu as the way back and hands it to openPanel, which dims the background
 * and hides the entries. panel_ is the state they share: while it is set, the callbacks that open
 * panels return at once, and the back key goes to the panel instead of the main menu. leaving_
 * blocks the same callbacks once the way out has begun. Logging out changes which entries are
 * shown, so the column is laid out again.
 */
#include "screens/menus/flow/OptionsMenu.h"

#include <algorithm>

#include "account/App42User.h"
#include "account/FacebookLogin.h"
#include "account/UserSession.h"
#include "foundation/EventManager.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "screens/game/AccessPanel.h"
#include "screens/game/SoundLayer.h"
#include "screens/menus/MenuArt.h"

// Two of the entries are split into adjacent literals with no comma between them, which the
// language joins into one. The array therefore has 9 lines; a comma added at such a break would
// make 10.
const char* const OptionsMenu::CREDIT_LINES[] = {
    "Brivanta es un juego del estudio Brivanta. Todos los derechos reservados.",
    "Desarrollo, diseño y programación: estudio Brivanta, sobre su propio motor 2D para el escritorio.",
    "Ilustraciones, botones y sonidos: creados para este juego por el estudio Brivanta.",
    "Música: tres temas originales (jazz, rock y chill-out) compuestos para Brivanta.",
    "Tipografías: Roboto y Roboto Condensed (Google, licencia Apache 2.0), Open Sans (licencia Apache 2.0) y "
    "DejaVu Sans (licencia de Bitstream Vera y dominio público), tal como las distribuye Debian.",
    "Bibliotecas: SDL2, SDL2_image, SDL2_ttf y SDL2_mixer (licencia zlib), librsvg y cairo (LGPL), libzip "
    "(licencia BSD), RapidJSON (licencia MIT) y FreeType (licencia FreeType).",
    "Las marcas y nombres citados en las preguntas pertenecen a sus dueños y se mencionan solo como referencia.",
    "Agradecimientos: a quienes probaron cada versión, revisaron las preguntas y nos escribieron con ideas.",
    "¡Gracias por jugar a Brivanta!",
};
// Taken here, where the array's size is known; the header declares it without one, so sizeof would
// not work on it elsewhere.
const unsigned int OptionsMenu::CREDIT_LINE_COUNT = sizeof(CREDIT_LINES) / sizeof(CREDIT_LINES[0]);

RefPtr<OptionsMenu> OptionsMenu::create() { return ::create<OptionsMenu>(); }

bool OptionsMenu::init() {
    layer_ = MenuLayer::create();
    addChild(layer_, 0);
    return true;
}

OptionsMenu::MenuLayer::MenuLayer() {
    background_ = MenuArt::centred("menu_principal_sinlogo.png");
    addChild(background_, 0);
    using MenuArt::textButton;
    const float size = Common::MENU_FONT_SIZE_S;
    // Who is logged in shows on the entry that logs them out.
    const std::string who = App42User::getInstance()->getUserName();
    // The name is read once, while the menu is being built. With no name the entry has no empty
    // brackets.
    logout_ = textButton(who.empty() ? std::string("Cerrar Sesión") : "Cerrar Sesión (" + who + ")", size,
                         [this](Node* n) { logoutCb(n); });
    menu_ = Menu::create({textButton("Reglamento", size, [this](Node* n) { rulesCb(n); }),
                          textButton("Créditos y Legales", size, [this](Node* n) { legalsCb(n); }),
                          textButton("Sonidos", size, [this](Node* n) { soundCb(n); }),
                          textButton("Accesibilidad", size, [this](Node* n) { accessCb(n); }), logout_});
    menu_->setPositionInPixels(Common::OPTIONS_MENU_COORD);
    menu_->setFocusWrap(true);
    const bool loggedIn = Common::isUserLoggedIn();
    // Hidden as well as disabled: layoutColumn goes by visibility, so a hidden entry leaves no gap
    // in the column.
    logout_->setVisible(loggedIn);
    logout_->setEnabled(loggedIn);
    // Must come after the log-out entry has been shown or hidden, since only visible entries are
    // measured.
    layoutColumn();
    addChild(menu_, 1);
    setKeypadEnabled(true);
}

void OptionsMenu::MenuLayer::layoutColumn() {
    std::vector<MenuItem*> shown;
    for (MenuItem* item : menu_->items())
        if (item->isVisible()) shown.push_back(item);
    if (shown.empty()) return;
    // As the menu's own vertical alignment, over the shown entries only.
    float total = Common::MENU_MARGIN * static_cast<float>(shown.size() - 1), widest = 0;
    for (MenuItem* item : shown) {
        total += item->getContentSize().height * item->getScale();
        widest = std::max(widest, item->getContentSize().width * item->getScale());
    }
    // Works down from the top edge, with the column centred on zero. Three entries 40 high with a
    // margin of 10 make a total of 140, so y starts at 70 and the centres fall at 50, 0 and -50.
    float y = total / 2;
    for (MenuItem* item : shown) {
        const float h = item->getContentSize().height * item->getScale();
        item->setPosition(0, y - h / 2);
        y -= h + Common::MENU_MARGIN;
    }
    // Entry sizes are in points, while the limits are in design units: SPRITE_SCALE takes those to
    // pixels and the content scale factor takes pixels to points.
    const float toPoints = Common::SPRITE_SCALE / Director::getInstance()->getContentScaleFactor();
    // Starting from 1 means the column is only ever shrunk. With toPoints at 1, a widest entry of
    // 500 gives 440 / 500 = 0.88 and a total of 400 gives 340 / 400 = 0.85, so 0.85 is used.
    float fit = 1;
    if (widest > 0) fit = std::min(fit, COLUMN_WIDTH * toPoints / widest);
    if (total > 0) fit = std::min(fit, COLUMN_HEIGHT * toPoints / total);
    // The scale goes on the menu and not on the entries, so a later layout measures them unshrunk
    // and the column can grow again.
    menu_->setScale(fit);
}

// Expects no other panel to be open; the callbacks check that before they build one. The panel
// sits at level 2, above the menu at 1.
void OptionsMenu::MenuLayer::openPanel(const RefPtr<Node>& panel) {
    panel_ = panel;
    addChild(panel, 2);
    background_->setColor(Common::SHADOW_COLOR);
    menu_->setEnabled(false);
    menu_->setVisible(false); // nor can the keyboard reach the entries underneath
}

// Clearing panel_ is what lets the next entry open a panel and lets the back key leave the screen
// again. White as a tint gives the background back its own colours.
void OptionsMenu::MenuLayer::enableMenu(Node*) {
    panel_ = nullptr;
    menu_->setEnabled(true);
    menu_->setVisible(true);
    background_->setColor(Color3B{255, 255, 255});
}

void OptionsMenu::MenuLayer::rulesCb(Node*) {
    // Refuses a second panel over an open one, and a new panel once the change to the main menu
    // has been asked for.
    if (panel_ || leaving_) return;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    RefPtr<GenericText> text = GenericText::create();
    text->setTitle("REGLAMENTO");
    text->setContent(GenericText::RULE_LINES, GenericText::RULE_LINE_COUNT);
    text->setBack([this](GenericText* t) { enableMenu(t); });
    openPanel(text);
}

void OptionsMenu::MenuLayer::legalsCb(Node*) {
    if (panel_ || leaving_) return;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    RefPtr<GenericText> text = GenericText::create();
    text->setTitle("LEGALES");
    text->setContent(CREDIT_LINES, CREDIT_LINE_COUNT);
    text->setBack([this](GenericText* t) { enableMenu(t); });
    openPanel(text);
}

void OptionsMenu::MenuLayer::soundCb(Node*) {
    if (panel_ || leaving_) return;
    RefPtr<SoundLayer> sound = SoundLayer::create();
    sound->setBack([this](Node* n) { enableMenu(n); });
    openPanel(sound);
}

void OptionsMenu::MenuLayer::accessCb(Node*) {
    if (panel_ || leaving_) return;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    RefPtr<AccessPanel> access = AccessPanel::create();
    access->setBack([this](Node* n) { enableMenu(n); });
    openPanel(access);
}

void OptionsMenu::MenuLayer::logoutCb(Node*) {
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    if (Common::isUserLoggedIn()) {
        App42User::getInstance()->logoutUser();
        App42User::getInstance()->forceLogout(); // logged out on this device whatever the service answers
    }
    // Outside the check above, so it is also done when no cloud user is logged in.
    FacebookLogin::getInstance()->doLogout();
    logout_->setVisible(false);
    logout_->setEnabled(false);
    // The remaining four entries close up round the centre, and the scale is worked out afresh
    // without the long log-out text.
    layoutColumn();
}

void OptionsMenu::MenuLayer::backCb(Node*) {
    if (leaving_) return;
    // Set before the scene change is asked for, so a second press during the fade does not ask
    // again.
    leaving_ = true;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    SceneManager::getInstance()->showScene(Common::SCENE_MAIN_MENU, true);
}

// Goes by the type of the open panel, because each is closed through its own method. With no
// panel, dynamic_cast of a null pointer gives null each time and control reaches backCb. A new
// kind of panel needs its own branch here, or the key would leave the menu with that panel still
// open.
void OptionsMenu::MenuLayer::onKeyBack() {
    // An open panel closes first (the text panels take Esc themselves, being on top).
    if (auto* sound = dynamic_cast<SoundLayer*>(panel_.get())) {
        sound->backCb(nullptr);
        return;
    }
    if (auto* access = dynamic_cast<AccessPanel*>(panel_.get())) {
        access->backCb(nullptr);
        return;
    }
    if (auto* text = dynamic_cast<GenericText*>(panel_.get())) {
        text->close();
        return;
    }
    backCb(nullptr);
}
