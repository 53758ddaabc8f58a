#pragma once
// The mode menu: a game against the computer ("Un Jugador"), of several people ("Multijugador"), or
// online ("En línea").
// When a save of the chosen kind exists it asks whether to start anew or resume. Starting anew does
// not delete the save here: the pack screen does, when the new game actually starts, so backing out
// of the setup loses nothing. Keys: ←/→ or 1/2/3 (N/R on the question), Enter; Esc -> main menu.
#include "engine/core/Engine.h"
#include "screens/menus/MenuArt.h"

class ModeMenuScene : public Scene {
public:
    class MenuLayer : public Layer {
    public:
        static RefPtr<MenuLayer> create() { return RefPtr<MenuLayer>(new MenuLayer()); }
        MenuLayer();

        void singlePlayerCb(Node* sender);
        void multiPlayerCb(Node* sender);
        // "En línea": the log-in screen, or the online menu when a user is logged in.
        void onlineCb(Node* sender);
        MenuItem* getOnlineItem() const { return online_.get(); }
        void showResumeMenu();
        void newCb(Node* sender);
        void resumeCb(Node* sender);
        void onKeyBack() override;

        bool isAskingResume() const { return resumeMenu_ != nullptr; }
        Menu* getModeMenu() const { return modeMenu_.get(); }
        Menu* getResumeMenu() const { return resumeMenu_.get(); }

        Sprite* getPanel() const { return panel_.get(); }
        static constexpr const char* CHOICE_PANEL = "modo_juego.png";
        static constexpr const char* QUESTION_PANEL = "atencion.png";
        // Design y of the bottom of the choice panel's dark board.
        static constexpr float CHOICE_BOARD_BOTTOM = 95;

    private:
        RefPtr<Sprite> panel_;
        RefPtr<Label> title_, label1_, label2_;
        RefPtr<Menu> modeMenu_;
        RefPtr<MenuItem> online_;
        RefPtr<Menu> resumeMenu_;
        bool leaving_ = false;
    };

    static RefPtr<ModeMenuScene> create();
    bool init();
    MenuLayer* getLayer() const { return layer_.get(); }

private:
    MenuArt::SheetLoads sheets_{"buttons.plist"};
    RefPtr<MenuLayer> layer_;
};
