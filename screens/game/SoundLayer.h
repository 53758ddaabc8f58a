#pragma once
// The sound settings panel: four music style buttons, the effects switch, the spoken-questions
// switch and the volume slider, all talking to the audio manager. The in-game menu opens it, and so
// may the options menu. It is a modal panel and takes its own keys.
#include <functional>
#include <string>

#include "engine/core/Menu.h"
#include "engine/core/ModalLayer.h"
#include "engine/core/ProgressBar.h"
#include "foundation/Common.h"
#include "screens/game/FocusLook.h"

class SoundLayer : public ModalLayer {
public:
    static RefPtr<SoundLayer> create();
    SoundLayer();
    ~SoundLayer() override;

    // Called with the panel when it closes, before it leaves its parent.
    void setBack(std::function<void(Node*)> back) { back_ = std::move(back); }

    void musicCb(Node* sender);
    void speakerCb(Node* sender);
    void backCb(Node* sender);
    // Turns the spoken questions on or off (off for good, with a note, when there is no speech data).
    void voiceCb();
    MenuItemLabel* getVoiceItem() const { return voiceItem.get(); }

    // The keyboard's rows, in the order ↓ and Tab walk them (the voice row came last).
    enum Row { ROW_STYLES, ROW_EFFECTS, ROW_VOLUME, ROW_VOICE, ROW_COUNT };
    // ↑/↓ and Tab/Shift+Tab choose a row (styles, effects, volume, voice; the row shows the focus);
    // ←/→ move in the style row or change the volume by 5 % (so do − and +), Enter presses the
    // row's button, Space toggles the effects (selects the style on the style row), V toggles the
    // spoken questions; Esc closes (the panel's Back).
    bool onKeyPressed(const KeyEvent& event) override;
    void onKeyReleased(const KeyEvent& event) override;
    int getRow() const { return row; }

    // A drag that starts on the thumb holds it, however fast the pointer then moves; the volume is
    // heard at once and stored when the drag ends. Other touches go to the panel's buttons.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    Menu* getStyleMenu() const { return styleMenu.get(); }
    Sprite* getThumb() const { return volumeThumb.get(); }
    // The volume row's focus look, round the slider (shown while the keys are on that row).
    FocusFrame* getVolumeFrame() const { return volumeFrame.get(); }
    ProgressBar* getVolumeBar() const { return volumeBar.get(); }

private:
    void buildStyles();
    void setFxImages();
    bool nearThumb(const Point& pixels) const;
    void setVolumeAt(float x, bool store = true);

    void setVoiceText();
    void showRow();
    void stepVolume(int direction);

    RefPtr<MenuItemSprite> fxItem;
    RefPtr<MenuItemLabel> voiceItem;
    std::string voiceNote; // shown in place of the switch once there is no voice
    RefPtr<MenuItemSprite> styleItems[4];
    RefPtr<Menu> styleMenu;
    RefPtr<ProgressBar> volumeBar;
    RefPtr<Sprite> volumeThumb;
    RefPtr<FocusFrame> volumeFrame;
    std::function<void(Node*)> back_;
    bool closed = false;
    bool grabbed = false;
    bool keyVolume = false; // a volume key changed it: stored when the key is let go
    bool rowShown = false;  // the keyboard has shown its row
    int row = ROW_STYLES;
    int styleFocus = 0;
};
