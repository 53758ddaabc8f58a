/*
 * Shows the game's picture under a layer that asks Analytics for the other apps as soon as it is
 * built. The link callback reads the setting afresh on each call and passes it to the browser only
 * when isSafeLink accepts it; an empty or refused link returns false and opens nothing.
 */
#include "screens/menus/PromoScene.h"

#include "analytics/Analytics.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "foundation/SceneManager.h"
#include "screens/menus/MenuArt.h"

bool PromoScene::isSafeLink(const std::string& link) {
    const std::string scheme = "https://";
    if (link.size() <= scheme.size() || link.size() > 2048 || link.compare(0, scheme.size(), scheme) != 0) return false;
    // A slash straight after the scheme would mean an empty host, and a host name cannot begin
    // with a hyphen, so both are refused.
    if (link[scheme.size()] == '/' || link[scheme.size()] == '-') return false;
    for (char c : link) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
    }
    return true;
}

RefPtr<PromoScene> PromoScene::create() { return ::create<PromoScene>(); }

bool PromoScene::init() {
    addChild(MenuArt::centred("menu_principal_sinlogo.png"), 0);
    addChild(MenuLayer::create(), 1);
    return true;
}

PromoScene::MenuLayer::MenuLayer() {
    setKeypadEnabled(true);
    showMoreApps();
}

void PromoScene::MenuLayer::backCb(Node*) { SceneManager::getInstance()->showScene(Common::SCENE_MAIN_MENU, true); }

bool PromoScene::MenuLayer::promoCb(Node*) {
    const std::string link = Settings::getInstance()->getString(LINK_KEY, "");
    if (link.empty()) return false;
    if (!isSafeLink(link)) {
        Log::print("Promotion link is not an https link; not opened");
        return false;
    }
    Analytics::getInstance()->openBrowser(link);
    return true;
}

void PromoScene::MenuLayer::showMoreApps() { Analytics::getInstance()->showMoreApps(); }
