#pragma once
// "Accesibilidad", opened from the options menu: larger question text ("Texto grande"), the
// questions read aloud ("Leer las preguntas en voz alta") and the voice that reads them (Spain's or
// Latin America's Spanish). Each choice is stored in the settings at once. Turning the voice on says a
// sample line; with no speech data installed the panel says so and the option stays off.
#include <functional>

#include "engine/core/Engine.h"

class AccessPanel : public Layer {
public:
    static constexpr const char* NO_VOICE = "No hay voz en español instalada (espeak-ng-data).";

    static RefPtr<AccessPanel> create() { return RefPtr<AccessPanel>(new AccessPanel()); }
    AccessPanel();

    // Called with the panel when it closes (Volver or Esc); the owner removes it.
    void setBack(std::function<void(Node*)> back) { back_ = std::move(back); }
    void backCb(Node* sender);
    void onKeyBack() override { backCb(nullptr); }

    void largeTextCb(Node* sender);
    void speakCb(Node* sender);
    void voiceCb(Node* sender);
    Menu* getMenu() const { return menu_.get(); }
    const std::string& statusText() const { return status_->getString(); }

    void update(float dt) override;

private:
    void refresh();

    std::function<void(Node*)> back_;
    RefPtr<Menu> menu_;
    RefPtr<MenuItemLabel> largeText_, speak_, voice_;
    RefPtr<Label> status_;
    bool trying_ = false; // the sample line is on its way: watch for missing speech data
    bool closed_ = false;
};
