#pragma once
// The mode menu: a game against the computer ("Un Jugador") or of several people ("Multijugador").
// When a save of the chosen kind exists it asks whether to start anew or resume. Starting anew does
// not delete the save here: the pack screen does, when the new game actually starts, so backing out
// of the setup loses nothing. Keys: ←/→ or 1/2 (N/R on the question), Enter; Esc -> main menu.
#include "engine/core/Engine.h"

class ModeMenuScene : public Scene {
public:
    class MenuLayer : public Layer {
    public:
        static RefPtr<MenuLayer> create() { return RefPtr<MenuLayer>(new MenuLayer()); }
        MenuLayer();

        void singlePlayerCb(Node* sender);
        void multiPlayerCb(Node* sender);
        void showResumeMenu();
        void newCb(Node* sender);
        void resumeCb(Node* sender);
        void onKeyBack() override;

        bool isAskingResume() const { return resumeMenu_ != nullptr; }
        Menu* getModeMenu() const { return modeMenu_.get(); }
        Menu* getResumeMenu() const { return resumeMenu_.get(); }

    private:
        RefPtr<Label> title_, label1_, label2_;
        RefPtr<Menu> modeMenu_;
        RefPtr<Menu> resumeMenu_;
        bool leaving_ = false;
    };

    static RefPtr<ModeMenuScene> create();
    bool init();
    MenuLayer* getLayer() const { return layer_.get(); }

private:
    RefPtr<MenuLayer> layer_;
};
