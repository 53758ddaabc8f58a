#pragma once
// The promotion screen (no other screen leads here): the game's picture without its logo; Esc goes
// back to the main menu. promoCb opens the promotion link, a setting that is empty by default (then
// nothing opens); only an https:// link is opened, by the program's browser opener.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

class PromoScene : public Scene {
public:
    static constexpr const char* LINK_KEY = "PromotionLink";

    class MenuLayer : public Layer {
    public:
        static RefPtr<MenuLayer> create() { return RefPtr<MenuLayer>(new MenuLayer()); }
        MenuLayer();
        void showMoreApps() {}
        void backCb(Node* sender);
        // Opens the stored link if it is a safe https link; true when the opener took it.
        bool promoCb(Node* sender);
        void onKeyBack() override { backCb(nullptr); }
    };

    // Runs a program with its arguments (no shell); true when it started. The program installs one
    // that starts "xdg-open <link>"; without one nothing opens. Owned here.
    using Opener = std::function<bool(const std::vector<std::string>& argv)>;
    static void setOpener(Opener opener);
    // True for "https://" followed by a host and path made of printable ASCII without spaces or quotes.
    static bool isSafeLink(const std::string& link);

    static RefPtr<PromoScene> create();
    bool init();
};
