#pragma once
// The options menu: the rules and the credits in the text panel, the sound panel, the accessibility
// panel (large text, spoken questions), and "Cerrar Sesión" (with the user's name) while a cloud
// user is logged in. The shown entries stand centred on the background's plate, the column made
// smaller where a long entry or a large font would run over the plate. While a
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

        // Design units the column may take on the background's plate (its inside, less a margin).
        static constexpr float COLUMN_WIDTH = 440;
        static constexpr float COLUMN_HEIGHT = 340;

    private:
        void openPanel(const RefPtr<Node>& panel);
        // Stacks the shown entries round the column's point and fits them to the plate.
        void layoutColumn();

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
