/*
 * Runs both splash screens as timed sequences, each with a skip beside it. In the first, one
 * action sequence on the figure swaps the eye pictures, and another on the logo plays the sound,
 * grows the logo and finally leaves the scene. In the second, a timer asks for the interstitial
 * and the answer to that request leads on to the main menu. Each screen has a left_ flag that its
 * natural end and its skip both test, so whichever comes first picks the next scene and the later
 * one does nothing.
 */
#include "screens/menus/SplashScenes.h"

#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "analytics/Analytics.h"
#include "foundation/Layout.h"
#include "foundation/PlatformUtils.h"
#include "foundation/ScaledSprite.h"
#include "foundation/SceneManager.h"
#include "screens/menus/MenuArt.h"

namespace {

constexpr const char* LOGO_SOUND = "splash_screen.wav";
constexpr const char* BLINK_SOUND = "eye_blink.wav";

// Any key or click skips a splash: a full-window layer above the pictures.
class SkipLayer : public Layer {
public:
    explicit SkipLayer(std::function<void()> skip) : skip_(std::move(skip)) {
        setTouchEnabled(true);
        setKeypadEnabled(true);
    }
    // Claims the touch, so the skip is made on release, in onTouchEnded.
    bool onTouchBegan(Touch*) override { return true; }
    void onTouchEnded(Touch*) override { skip_(); }
    void onKeyBack() override { skip_(); }
    bool onKeyPressed(const KeyEvent& e) override {
        // A key still held down sends repeats; only a fresh press skips, though true is returned
        // either way.
        if (!e.repeat) skip_();
        return true;
    }

private:
    std::function<void()> skip_;
};

} // namespace

// The offset is half the remainder of window over design area. With a scaling factor of 1 and a
// 1280 x 720 window, (0.25, 0.5) gives x = 240 + 320 / 2 = 400 and y = 320 + 80 / 2 = 360.
Point Landscape_Splash_Screen_Scene::relativePosition(float a, float b) {
    const float f = Platform_Utils::get_screen_scaling_factor();
    const Size win = Director::getInstance()->getWinSizeInPixels();
    // Held at 1 or more because both values are divisors in the remainders below.
    const long ws = std::max(1L, static_cast<long>(960 * f)), hs = std::max(1L, static_cast<long>(640 * f));
    const long w = static_cast<long>(win.width), h = static_cast<long>(win.height);
    return {static_cast<float>(static_cast<long>(ws * a) + (w % ws) / 2),
            static_cast<float>(static_cast<long>(hs * b) + (h % hs) / 2)};
}

RefPtr<Scene> Landscape_Splash_Screen_Scene::scene() { return ::create<Landscape_Splash_Screen_Scene>(); }

bool Landscape_Splash_Screen_Scene::init() {
    addChild(LayerColor::create(Color4B{255, 255, 255, 255}), -1);
    AudioEngine& audio = sharedAudioEngine();
    // Loaded before the sequences start, so the first playback, half a second in, need not wait
    // for the file.
    audio.preloadEffect(LOGO_SOUND);
    audio.preloadEffect(BLINK_SOUND);
    const float f = Platform_Utils::get_screen_scaling_factor();

    RefPtr<Sprite> figure = Scaled_Sprite::spriteWithFile("tamber_landscape.png");
    figure->setPositionInPixels(relativePosition(0.25f, 0.5f));
    addChild(figure, 0);
    openEyes_ = Scaled_Sprite::spriteWithFile("opened_eyes_landscape.png");
    openEyes_->setPositionInPixels(relativePosition(0.27f, 0.71f));
    addChild(openEyes_, 1);
    // Same place as the open pair and one level higher, so a blink only has to swap the visibility
    // of the two sprites.
    closedEyes_ = Scaled_Sprite::spriteWithFile("closed_eyes_landscape.png");
    closedEyes_->setPositionInPixels(relativePosition(0.27f, 0.71f));
    closedEyes_->setVisible(false);
    addChild(closedEyes_, 2);
    logo_ = Scaled_Sprite::spriteWithFile("logo_landscape.png");
    logo_->setPositionInPixels(relativePosition(0.65f, 0.5f));
    // Starts at nothing; the ScaleTo steps below bring it to its size.
    logo_->setScale(0);
    addChild(logo_, 3);

    auto call = [this](void (Landscape_Splash_Screen_Scene::*fn)()) { return CallFunc::create([this, fn] { (this->*fn)(); }); };
    // The eyes close at 1.5 s, open at 1.625 s, close at 2.125 s and open for good at 2.25 s,
    // before the logo's sequence leaves the scene.
    figure->runAction(Sequence::create({DelayTime::create(1.5f), call(&Landscape_Splash_Screen_Scene::close_eyes),
                                        DelayTime::create(0.125f), call(&Landscape_Splash_Screen_Scene::open_eyes),
                                        DelayTime::create(0.5f), call(&Landscape_Splash_Screen_Scene::close_eyes),
                                        DelayTime::create(0.125f), call(&Landscape_Splash_Screen_Scene::open_eyes)}));
    // ScaleTo takes absolute scales, so both targets carry f. The logo overshoots to 1.1 f,
    // settles at f after 0.5 + 0.75 + 0.25 = 1.5 s, and rests another 1.5 s before the scene is
    // left at 3 s.
    logo_->runAction(Sequence::create({DelayTime::create(0.5f), call(&Landscape_Splash_Screen_Scene::play_effect),
                                       ScaleTo::create(0.75f, 1.1f * f), ScaleTo::create(0.25f, f), DelayTime::create(1.5f),
                                       call(&Landscape_Splash_Screen_Scene::show_main_menu)}));
    addChild(RefPtr<Layer>(new SkipLayer([this] { skipToMainMenu(); })), 10);
    // Well before the second splash shows it; a skip (which leaves this scene) cancels it.
    scheduleOnce("next picture", [](float) { TextureCache::getInstance()->prefetchInBackground({SplashScene::PICTURE}); },
                 NEXT_PICTURE_SECONDS);
    return true;
}

void Landscape_Splash_Screen_Scene::close_eyes() {
    closedEyes_->setVisible(true);
    openEyes_->setVisible(false);
}

void Landscape_Splash_Screen_Scene::open_eyes() {
    closedEyes_->setVisible(false);
    openEyes_->setVisible(true);
    // The sound goes with the opening, not the closing, so it is heard once per blink.
    sharedAudioEngine().playEffect(BLINK_SOUND, false);
}

void Landscape_Splash_Screen_Scene::play_effect() { sharedAudioEngine().playEffect(LOGO_SOUND, false); }

// Leads to SCENE_SPLASH, not straight to the main menu; only the skip below goes there directly.
void Landscape_Splash_Screen_Scene::show_main_menu() {
    if (left_) return;
    left_ = true;
    SceneManager::getInstance()->showScene(Common::SCENE_SPLASH, true);
}

void Landscape_Splash_Screen_Scene::skipToMainMenu() {
    if (left_) return;
    left_ = true;
    SceneManager::getInstance()->showScene(Common::SCENE_MAIN_MENU, false);
}

RefPtr<Scene> SplashScene::scene() {
    RefPtr<Scene> s = Scene::create();
    s->addChild(SplashLayer::create(), 0);
    return s;
}

SplashScene::SplashLayer::SplashLayer() {
    addChild(MenuArt::centred(PICTURE), 0);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    // The picture's time runs from the construction of the layer. The timer is kept under a name
    // so that leave() can cancel it.
    scheduleOnce("interstitial", [this](float) { showInterstitial(); }, SHOW_SECONDS);
}

bool SplashScene::SplashLayer::onKeyPressed(const KeyEvent& e) {
    if (!e.repeat) skipCb();
    return true;
}

void SplashScene::SplashLayer::showInterstitial() {
    // The desktop host has no advertisements: it answers at the next frame that none is ready.
    Analytics::getInstance()->showInterstitial(this, &SplashLayer::showNextCb, INTERSTITIAL_WAIT_SECONDS);
}

// May still be called after a skip made during the wait; left_ then turns it into nothing.
void SplashScene::SplashLayer::showNextCb() { leave(true); }

void SplashScene::SplashLayer::skipCb() { leave(false); }

void SplashScene::SplashLayer::leave(bool fade) {
    if (left_) return;
    left_ = true;
    // Without this, a skip within the first 2 s could still ask for the interstitial while the
    // main menu is taking over.
    unschedule("interstitial");
    SceneManager::getInstance()->showScene(Common::SCENE_MAIN_MENU, fade);
}
