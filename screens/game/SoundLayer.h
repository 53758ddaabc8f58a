#pragma once
// The sound settings panel: four music style buttons, the effects switch and the volume slider, all
// talking to the audio manager. The in-game menu opens it, and so may the options menu.
#include <functional>

#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/ProgressBar.h"
#include "foundation/Common.h"
#include "screens/game/GameKeys.h"

class SoundLayer : public Layer {
public:
    static RefPtr<SoundLayer> create();
    SoundLayer();
    ~SoundLayer() override;

    // Called with the panel when it closes, before it leaves its parent.
    void setBack(std::function<void(Node*)> back) { back_ = std::move(back); }

    void musicCb(Node* sender);
    void speakerCb(Node* sender);
    void backCb(Node* sender);
    void onKeyBack() override { backCb(nullptr); }

    // ↑/↓ choose a row (style, effects, volume); ←/→ move in it; Enter selects a style; Space
    // toggles the effects; Esc closes.
    bool handleKey(const GameKeyPress& press);

    // A drag that starts on the thumb holds it, however fast the pointer then moves; the volume is
    // heard at once and stored when the drag ends.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override { onTouchEnded(touch); }

    Menu* getStyleMenu() const { return styleMenu.get(); }
    Sprite* getThumb() const { return volumeThumb.get(); }
    ProgressBar* getVolumeBar() const { return volumeBar.get(); }

private:
    void buildStyles();
    void setFxImages();
    bool nearThumb(const Point& pixels) const;
    void setVolumeAt(float x, bool store = true);

    RefPtr<MenuItemSprite> fxItem;
    RefPtr<MenuItemSprite> styleItems[4];
    RefPtr<Menu> styleMenu;
    RefPtr<ProgressBar> volumeBar;
    RefPtr<Sprite> volumeThumb;
    std::function<void(Node*)> back_;
    bool closed = false;
    bool grabbed = false;
    int row = 0;        // keyboard row: 0 styles, 1 effects, 2 volume
    int styleFocus = 0;
};
