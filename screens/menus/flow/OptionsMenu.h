#pragma once
// The options menu: the rules and the credits in the text panel, the sound panel, the accessibility
// panel (large text, spoken questions), and "Cerrar Sesión"
// while a cloud user is logged in (nobody can be yet, so it is hidden, keeping its place). While a
// panel is open the entries underneath do not react; Esc closes the panel first, then goes back to
// the main menu. ↑/↓ + Enter choose an entry.
#include "engine/core/Engine.h"
#include "screens/menus/GenericText.h"

class SoundLayer;

class OptionsMenu : public Scene {
public:
    // The credits: the studio, the art and sounds, the fonts and their licences, the libraries.
    static const char* const CREDIT_LINES[];
    static const unsigned int CREDIT_LINE_COUNT;

    class MenuLayer : public Layer {
    public:
        static RefPtr<MenuLayer> create() { return RefPtr<MenuLayer>(new MenuLayer()); }
        MenuLayer();

        void rulesCb(Node* sender);
        void legalsCb(Node* sender);
        void soundCb(Node* sender);
        void accessCb(Node* sender); // "Accesibilidad": large text and the spoken questions
        void logoutCb(Node* sender);
        void backCb(Node* sender);
        void enableMenu(Node* panel);
        void onKeyBack() override;

        Menu* getMenu() const { return menu_.get(); }
        MenuItem* getLogoutItem() const { return logout_.get(); }
        Node* getOpenPanel() const { return panel_.get(); }
        Sprite* getBackground() const { return background_.get(); }

    private:
        void openPanel(const RefPtr<Node>& panel);

        RefPtr<Sprite> background_;
        RefPtr<Menu> menu_;
        RefPtr<MenuItem> logout_;
        RefPtr<Node> panel_;
        bool leaving_ = false;
    };

    static RefPtr<OptionsMenu> create();
    bool init();
    MenuLayer* getLayer() const { return layer_.get(); }

private:
    RefPtr<MenuLayer> layer_;
};
