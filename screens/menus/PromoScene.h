#pragma once
// The promotion screen (no other screen leads here): the game's picture without its logo; Esc goes
// back to the main menu. promoCb opens the promotion link, a setting that is empty by default (then
// nothing opens); only an https:// link is passed to the host's browser (xdg-open on the desktop).
#include <string>

#include "engine/core/Engine.h"
#include "screens/menus/MenuArt.h"

class PromoScene : public Scene {
public:
    static constexpr const char* LINK_KEY = "PromotionLink";

    class MenuLayer : public Layer {
    public:
        static RefPtr<MenuLayer> create() { return RefPtr<MenuLayer>(new MenuLayer()); }
        MenuLayer();
        void showMoreApps();
        void backCb(Node* sender);
        // Asks the host to open the stored link if it is a safe https link; true when it asked.
        bool promoCb(Node* sender);
        void onKeyBack() override { backCb(nullptr); }
    };

    // True for "https://" followed by a host and path made of printable ASCII without spaces or quotes.
    static bool isSafeLink(const std::string& link);

    static RefPtr<PromoScene> create();
    bool init();

private:
    MenuArt::SheetLoads sheets_{"buttons.plist"};
};
