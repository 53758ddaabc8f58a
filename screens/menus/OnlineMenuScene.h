#pragma once
// The online menu: a quick match for two (connect, join the first open room or make one, start when it
// is full). It says what it is doing; any failure is said plainly with a button back to the mode menu,
// so nothing spins. Keys: Enter presses the focused button; Esc -> mode menu.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "online/QuickMatch.h"
#include "screens/menus/MenuArt.h"

class OnlineMenuScene : public Scene {
public:
    class MenuLayer : public Layer {
    public:
        static RefPtr<MenuLayer> create() { return RefPtr<MenuLayer>(new MenuLayer()); }
        MenuLayer();
        ~MenuLayer() override;

        // Starts the quick match as user (the menu calls it on entering).
        void startMatch(const std::string& user);
        const std::string& statusText() const { return status_; }
        bool hasFailed() const { return failed_; }
        void backCb();
        void onKeyBack() override { backCb(); }
        // What the match reported (public for the screenshot states and tests).
        void showStatus(const std::string& text, bool error);
        void started(const std::string& turn, const std::vector<std::string>& players);

    private:
        RefPtr<Label> title_, statusLabel_;
        RefPtr<Menu> menu_;
        std::unique_ptr<QuickMatch> match_;
        std::string status_;
        bool failed_ = false;
        bool leaving_ = false;
    };

    static RefPtr<OnlineMenuScene> create();
    bool init();
    MenuLayer* getLayer() const { return layer_.get(); }

private:
    MenuArt::SheetLoads sheets_{"buttons.plist", "botones_login.plist"};
    RefPtr<MenuLayer> layer_;
};
