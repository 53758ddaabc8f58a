#pragma once
// The main menu: "Jugar", "Opciones", "Tienda", "Salir" in a column over the game's picture. The
// desktop has no panel of more applications, so "Más Juegos" is not offered (canShowPromo() is false)
// and the column uses the layout without it. ↑/↓ move the focus (wrapping), Enter/Space press, Esc is
// "Salir".
#include "engine/core/Engine.h"

class MainMenuScene : public Scene {
public:
    class MenuLayer : public Layer {
    public:
        static RefPtr<MenuLayer> create() { return RefPtr<MenuLayer>(new MenuLayer()); }
        MenuLayer();

        void playCb(Node* sender);
        void optionsCb(Node* sender);
        void shopCb(Node* sender);
        void promotionCb(Node* sender);
        void exitCb(Node* sender);
        void onKeyBack() override { exitCb(nullptr); }
        // The host's panel of more applications (the desktop has none; the entry is not offered).
        void showMoreApps();
        static bool canShowPromo() { return false; }

        Menu* getMenu() const { return menu_.get(); }

    private:
        RefPtr<Menu> menu_;
    };

    static RefPtr<MainMenuScene> create();
    bool init();
    MenuLayer* getLayer() const { return layer_.get(); }

private:
    RefPtr<MenuLayer> layer_;
};
