#pragma once
// The player setup: one player after the other, a name and a pin colour; in a game against the
// computer also the computer's level. The form is laid out when the screen that opened it posts
// EVENT_SETUP_SINGLE_PLAYER or EVENT_SETUP_MULTI_PLAYER. The in-game menu's pause button gives the
// rules and the sound settings; leaving from it goes to the main menu at once (no game exists yet).
// Keys: Tab/Shift+Tab cycle name -> pins -> levels -> OK -> home; ←/→ in a row; Enter on the name
// starts typing and Enter ends it; Enter on OK confirms; Esc: typing -> end typing, an open pause
// panel -> close it, else Back (several players: the number of players; one player: the mode menu).
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "foundation/Common.h"
#include "foundation/EventManager.h"

class MenuLayer;

class PlayerNameScene : public Scene {
public:
    class PlayerNameLayer : public Layer, public EventManager::EventHandlerIF, public TextFieldDelegate {
    public:
        static const char* const levelstr[3];
        // Design points of the confirm button in the two forms. The layout's point (855, 154) leaves
        // half the button over the panel's right edge; these keep it on the panel, and in the
        // one-player form under the level row, which spans the panel at that height.
        static constexpr Point OK_SINGLE_DESIGN{790, 86};
        static constexpr Point OK_MULTI_DESIGN{790, 154};

        static RefPtr<PlayerNameLayer> create() { return RefPtr<PlayerNameLayer>(new PlayerNameLayer()); }
        PlayerNameLayer();
        ~PlayerNameLayer() override;

        void handle(Common::Event event, std::map<std::string, const void*>& payload) override;
        void showKeyboardCb(Node* sender);
        void pinSelectCb(Node* sender);
        void levelSelectCb(Node* sender);
        void okButtonCb(Node* sender);
        void doOkAction(Node* sender = nullptr);
        void onKeyBack() override;
        void onExit() override;

        void onTextFieldAttached(TextField* field) override;
        void onTextFieldDetached(TextField* field) override;
        bool onTextFieldInsert(TextField* field, const std::string& text) override;
        bool onTextFieldDelete(TextField* field, const std::string& removed) override;

        TextField* getNameField() const { return nameField_.get(); }
        MenuItemSprite* getOkItem() const { return okItem_.get(); }
        MenuItemLabel* getNameItem() const { return nameItem_.get(); }
        MenuItemSprite* getPinItem(int color) const { return pinItems_[color].get(); }
        MenuItemSprite* getLevelItem(int level) const { return levelItems_[level].get(); }
        Label* getHeadingLabel() const { return headingLabel_.get(); }
        Label* getHintLabel() const { return hint_.get(); }
        MenuLayer* getMenuLayer() const { return menuLayer_.get(); }
        unsigned int getCurrentPlayer() const { return currentPlayer_; }
        unsigned int getHumanCount() const { return humanCount_; }
        Common::Color getSelectedColor() const { return selectedColor_; }
        int getSelectedLevel() const { return selectedLevel_; }
        bool hasForm() const { return formBuilt_; }

    private:
        void buildForm(bool multi);
        void selectPin(int color);
        void selectLevel(int level);
        void leave();
        std::string enteredName() const;
        // Every rule for enabling OK, for a name (already trimmed).
        bool nameAcceptable(const std::string& name) const;

        RefPtr<Node> formNode_;
        RefPtr<TextField> nameField_;
        RefPtr<MenuItemLabel> nameItem_;
        RefPtr<Label> headingLabel_;
        RefPtr<Label> hint_;
        RefPtr<MenuItemSprite> okItem_;
        RefPtr<MenuItemSprite> pinItems_[6];
        RefPtr<MenuItemSprite> levelItems_[3];
        RefPtr<MenuLayer> menuLayer_;
        std::set<std::string> usedNames_;
        Common::Color selectedColor_ = Common::COLOR_GREY;
        int selectedLevel_ = 3;
        unsigned int currentPlayer_ = 0;
        unsigned int humanCount_ = 0;
        bool formBuilt_ = false;
        bool leaving_ = false;
    };

    static RefPtr<PlayerNameScene> create();
    bool init();
    ~PlayerNameScene() override;
    PlayerNameLayer* getLayer() const { return layer_.get(); }

private:
    RefPtr<PlayerNameLayer> layer_;
};
