#pragma once
// The two screens shown at every launch. The first: the maker's figure blinks twice while the logo
// grows in, then the second splash follows after 3 s (its picture is rasterised in the background
// halfway through, so a player who skips the first splash never pays for it). The second: the game's picture for 2 s, then the
// interstitial wait (on the desktop nothing is ever ready, so the main menu follows at once). Each
// fades into the next when it runs its course; a click or any key on either splash is the player
// asking to go on, and cuts straight to the main menu.
#include "engine/core/Engine.h"

class Landscape_Splash_Screen_Scene : public Scene {
public:
    // When the second splash's picture is asked for in the background, seconds after the build.
    static constexpr float NEXT_PICTURE_SECONDS = 1.5f;

    static RefPtr<Scene> scene();
    bool init();

    void close_eyes();
    void open_eyes();
    void play_effect();
    // Leaves for the second splash once (fading); later calls (a skip after the timeline ended) do nothing.
    void show_main_menu();
    // The player's skip: cuts to the main menu once, unless the splash has already left.
    void skipToMainMenu();

    Sprite* getLogo() const { return logo_.get(); }
    Sprite* getOpenEyes() const { return openEyes_.get(); }
    Sprite* getClosedEyes() const { return closedEyes_.get(); }

    // The picture's place for a relative position of the scaled 960 x 640 design area, in pixels.
    static Point relativePosition(float a, float b);

private:
    RefPtr<Sprite> openEyes_, closedEyes_, logo_;
    bool left_ = false;
};

class SplashScene : public Scene {
public:
    static constexpr const char* PICTURE = "splash_quenal.png";
    // Seconds on screen before the interstitial is asked for.
    static constexpr float SHOW_SECONDS = 2.0f;
    // How long the interstitial may take to become ready before the main menu follows anyway.
    static constexpr float INTERSTITIAL_WAIT_SECONDS = 4.0f;

    class SplashLayer : public Layer {
    public:
        static RefPtr<SplashLayer> create() { return RefPtr<SplashLayer>(new SplashLayer()); }
        SplashLayer();
        // Asks the analytics bridge for the interstitial; showNextCb runs when it is over (on the
        // desktop, which has none, at the next frame).
        void showInterstitial();
        // Goes to the main menu once, fading.
        void showNextCb();
        // The player's skip: cuts to the main menu once.
        void skipCb();
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchEnded(Touch*) override { skipCb(); }
        void onKeyBack() override { skipCb(); }
        bool onKeyPressed(const KeyEvent& e) override;

    private:
        void leave(bool fade);
        bool left_ = false;
    };

    static RefPtr<Scene> scene();
};
