#pragma once
// How many play a game of several people on one computer: five buttons, 2 to 6. Keys 2-6 press them
// directly, ←/→ + Enter too; Esc goes back to the main menu.
#include "engine/core/Engine.h"

class NumberPlayersScene : public Scene {
public:
    class Layer : public ::Layer {
    public:
        static RefPtr<Layer> create() { return RefPtr<Layer>(new Layer()); }
        Layer();
        ~Layer() override;
        void numberCb(Node* sender);
        void onKeyBack() override;
        Menu* getMenu() const { return menu_.get(); }

    private:
        RefPtr<Menu> menu_;
        bool leaving_ = false;
    };

    static RefPtr<NumberPlayersScene> create();
    bool init();
    Layer* getLayer() const { return layer_.get(); }

private:
    RefPtr<Layer> layer_;
};
