/*
 * Builds a modal sound panel and keeps its controls in step with the audio manager and the access
 * options. The button callbacks change the setting first and then redraw the control from it.
 * Volume changes run through setVolumeAt, which moves bar, thumb and sound together; while a drag
 * or a volume key is in progress nothing is stored, and the release stores the final value. row
 * and styleFocus hold the keyboard's place, and showRow paints it. The constructor must load the
 * sprite sheets before it asks for their frames, and the destructor drops them.
 */
#include "screens/game/SoundLayer.h"

#include "audio/SpeechReader.h"
#include "foundation/AccessOptions.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "engine/core/Director.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/Touch.h"
#include "foundation/Layout.h"
#include "screens/game/GameArt.h"
#include "screens/game/FocusLook.h"

namespace {
// The index into both tables is the numeric value of the music style: buildStyles casts the style
// to an index and musicCb casts the index back, so the order must match Common::MusicStyle.
const char* const STYLE_ON[] = {"musica_jazz_on.png", "musica_rock_on.png", "musica_chillout_on.png",
                                "musica_random_on.png"};
const char* const STYLE_OFF[] = {"musica_jazz_off.png", "musica_rock_off.png", "musica_chillout_off.png",
                                 "musica_random_off.png"};
constexpr float KEY_VOLUME_STEP = 5;
} // namespace

RefPtr<SoundLayer> SoundLayer::create() { return RefPtr<SoundLayer>(new SoundLayer()); }

SoundLayer::SoundLayer() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("buttons.plist");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pantalla_sonido.plist");
    addChild(GameArt::centred("sonidos.png"), 0);

    fxItem = MenuItemSprite::create(GameArt::frame("fx_encendido.png"), GameArt::frame("fx_encendido_2.png"), nullptr,
                                    [this](Node* s) { speakerCb(s); });
    fxItem->setScale(Common::SPRITE_SCALE);
    fxItem->setPositionInPixels(Common::SOUNDS_FX_BUTTON_COORD);
    setFxImages();
    RefPtr<MenuItemSprite> back = MenuItemSprite::create(GameArt::frame("volver.png"), GameArt::frame("volver_2.png"),
                                                         nullptr, [this](Node* s) { backCb(s); });
    back->setScale(Common::SPRITE_SCALE);
    back->setPositionInPixels(Common::SOUNDS_BACK_BUTTON_COORD);
    // "Leer las preguntas en voz alta", between the effects switch and Volver (the same choice as
    // in the options' accessibility panel).
    voiceItem = MenuItemLabel::create(Label::create("", GameArt::FONT_PLAYER, Common::SOUNDS_VOICE_FONT_SIZE),
                                      [this](Node* sender) {
                                          if (sender) row = ROW_VOICE;
                                          voiceCb();
                                      });
    voiceItem->setColor(Color3B{74, 46, 28});
    voiceItem->setPositionInPixels({Common::SOUNDS_FX_BUTTON_COORD.x,
                                    (Common::SOUNDS_FX_BUTTON_COORD.y + Common::SOUNDS_BACK_BUTTON_COORD.y) / 2});
    setVoiceText();
    RefPtr<Menu> row1 = Menu::create({fxItem, back, voiceItem});
    row1->setPosition(0, 0);
    addChild(row1, 1);

    buildStyles();

    AudioManager* audio = AudioManager::getInstance();
    const float volume = std::clamp(audio->getMusicVolume(), 0.0f, 100.0f);
    volumeBar = ProgressBar::create(GameArt::frame("slider_bar.png"));
    volumeBar->setScale(Common::SPRITE_SCALE);
    volumeBar->setPositionInPixels(Common::SOUNDS_BAR_BUTTON_COORD);
    volumeBar->setPercentage(volume);
    addChild(volumeBar, 1);
    volumeThumb = GameArt::scaled("slider_thumb.png",
                                  {volume / 100 * Common::SOUNDS_SLIDER_SIZE_X + Common::SOUNDS_SLIDER_MIN_X,
                                   Common::SOUNDS_THUMB_BUTTON_COORD.y});
    addChild(volumeThumb, 2);
    // The slider's row: the bar (the thumb stays inside its length) at the thumb's full height.
    const Rect bar = volumeBar->boundingBox(), thumb = volumeThumb->boundingBox();
    const float bottom = std::min(bar.minY(), thumb.minY()), top = std::max(bar.maxY(), thumb.maxY());
    volumeFrame = FocusFrame::create(Rect(bar.minX(), bottom, bar.size.width, top - bottom));
    addChild(volumeFrame, 3);

    setBackHandler([this] {
        backCb(nullptr);
        return true;
    });
    bindKey('v', [this] {
        row = ROW_VOICE;
        voiceCb();
        showRow();
    });
}

void SoundLayer::setVoiceText() {
    Label* label = voiceItem->getLabel();
    // The size goes back to full before the new text is set; otherwise a shrink made for a longer
    // text would carry over to a shorter one.
    label->setFontSize(Common::SOUNDS_VOICE_FONT_SIZE);
    if (voiceNote.empty())
        label->setString(std::string("Leer las preguntas en voz alta: ") + (AccessOptions::speakQuestions() ? "Sí" : "No"));
    else
        label->setString(voiceNote);
    // One line inside the panel's card, however long the text.
    GameArt::fitToWidth(label, Common::SOUNDS_VOICE_MAX_WIDTH, 6);
    voiceItem->syncContentSize();
}

// With no voice to read with, the option is forced off and the note replaces the switch text;
// otherwise it is flipped, and turning it off also stops the reader. The focus is repainted only
// if the keyboard has shown it before.
void SoundLayer::voiceCb() {
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    SpeechReader* reader = SpeechReader::shared();
    if (reader->unavailable()) {
        AccessOptions::setSpeakQuestions(false);
        voiceNote = "No hay voz en español instalada.";
    } else {
        AccessOptions::setSpeakQuestions(!AccessOptions::speakQuestions());
        if (!AccessOptions::speakQuestions()) reader->stop();
    }
    setVoiceText();
    if (rowShown) showRow();
}

SoundLayer::~SoundLayer() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("pantalla_sonido.plist");
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("buttons.plist");
    Director::getInstance()->purgeCachedData();
}

void SoundLayer::setFxImages() {
    const bool on = AudioManager::getInstance()->effectsOn();
    fxItem->setNormalImage(GameArt::frame(on ? "fx_encendido.png" : "fx_apagado.png"));
    fxItem->setSelectedImage(GameArt::frame(on ? "fx_encendido_2.png" : "fx_apagado_2.png"));
}

void SoundLayer::buildStyles() {
    // This can run inside the callback of a button in the menu being replaced, through musicCb;
    // the old menu is only detached here, without cleanup.
    if (styleMenu) styleMenu->removeFromParentAndCleanup(false);
    const int style = static_cast<int>(AudioManager::getInstance()->getMusicStyle());
    styleMenu = Menu::create();
    for (int k = 0; k < 4; ++k) {
        styleItems[k] = MenuItemSprite::create(GameArt::frame(k == style ? STYLE_ON[k] : STYLE_OFF[k]), nullptr,
                                               nullptr, [this](Node* s) { musicCb(s); });
        styleItems[k]->setScale(Common::SPRITE_SCALE);
        styleMenu->addChild(styleItems[k]);
    }
    styleMenu->alignItemsHorizontallyWithPadding(Common::SOUNDS_MUSIC_BUTTON_OFFSET /
                                                 Director::getInstance()->getContentScaleFactor());
    styleMenu->setPositionInPixels(Common::SOUNDS_MUSIC_BUTTON_COORD);
    addChild(styleMenu, 1);
    // The new items carry no focus look yet, so it is painted again once the keyboard has been
    // used.
    if (rowShown) showRow();
}

void SoundLayer::musicCb(Node* sender) {
    int k = -1;
    for (int i = 0; i < 4; ++i)
        if (styleItems[i].get() == sender) k = i;
    if (k < 0) return;
    AudioManager::getInstance()->setMusicStyle(static_cast<Common::MusicStyle>(k));
    // A click moves the keyboard's place to what it pressed.
    row = ROW_STYLES;
    styleFocus = k;
    buildStyles();
}

// Keys pass null, so Space pressed on the volume row toggles the effects without moving the row.
void SoundLayer::speakerCb(Node* sender) {
    if (sender) row = ROW_EFFECTS; // clicked: the keys go on from the effects row
    AudioManager* audio = AudioManager::getInstance();
    audio->effectsOn(!audio->effectsOn());
    setFxImages();
}

void SoundLayer::backCb(Node*) {
    if (closed) return;
    closed = true;
    // The panel may be gone before the held key comes up, so the release is played here to store
    // the volume.
    if (keyVolume) onKeyReleased(KeyEvent{});
    // back_ or the removal may drop the last outside reference; this one keeps the panel alive to
    // the end of the call.
    RefPtr<SoundLayer> keep(this);
    if (back_) back_(this);
    removeFromParent();
}

// The thumb's box is widened by its own height on all four sides: a thumb 10 wide and 20 high can
// be grabbed in an area 50 wide and 60 high.
bool SoundLayer::nearThumb(const Point& p) const {
    const Rect box = volumeThumb->boundingBoxInPixels();
    const float h = box.size.height;
    return Rect(box.minX() - h, box.minY() - h, box.size.width + 2 * h, box.size.height + 2 * h).containsPoint(p);
}

void SoundLayer::setVolumeAt(float x, bool store) {
    // The pointer may leave the bar during a drag. With a bar from x 100 and 400 long, x 300 gives
    // 50 and x 600 is held at 500, which gives 100.
    x = std::clamp(x, Common::SOUNDS_SLIDER_MIN_X, Common::SOUNDS_SLIDER_MIN_X + Common::SOUNDS_SLIDER_SIZE_X);
    const float volume = (x - Common::SOUNDS_SLIDER_MIN_X) * 100 / Common::SOUNDS_SLIDER_SIZE_X;
    volumeBar->setPercentage(volume);
    AudioManager::getInstance()->setMusicVolume(volume, store);
    volumeThumb->setPositionInPixels({x, Common::SOUNDS_THUMB_BUTTON_COORD.y});
}

// grabbed decides where the rest of this touch goes: to the slider, or to the base class, which
// has seen the start of the touch only in that second case.
bool SoundLayer::onTouchBegan(Touch* touch) {
    grabbed = nearThumb(touch->getLocationInPixels());
    if (grabbed) return true;
    return ModalLayer::onTouchBegan(touch);
}

void SoundLayer::onTouchMoved(Touch* touch) {
    if (grabbed) setVolumeAt(touch->getLocationInPixels().x, false);
    else ModalLayer::onTouchMoved(touch);
}

void SoundLayer::onTouchEnded(Touch* touch) {
    if (!grabbed) {
        ModalLayer::onTouchEnded(touch);
        return;
    }
    grabbed = false;
    AudioManager::getInstance()->setMusicVolume(volumeBar->getPercentage());
}

// A cancelled drag ends like a finished one: the last volume heard is kept and stored.
void SoundLayer::onTouchCancelled(Touch* touch) {
    if (grabbed) onTouchEnded(touch);
    else ModalLayer::onTouchCancelled(touch);
}

void SoundLayer::showRow() {
    // From now on rebuilt or relabelled controls repaint the focus too; until then a mouse user
    // sees none.
    rowShown = true;
    for (int k = 0; k < 4; ++k)
        if (styleItems[k]) showFocus(styleItems[k].get(), row == ROW_STYLES && k == styleFocus);
    showFocus(fxItem.get(), row == ROW_EFFECTS);
    showFocus(voiceItem.get(), row == ROW_VOICE);
    if (volumeFrame) volumeFrame->setShown(row == ROW_VOLUME);
}

// Goes through the slider position so that bar, thumb and sound stay in step. From 98 a step up
// asks for 103, is clamped to 100 and puts the thumb at the end.
void SoundLayer::stepVolume(int direction) {
    const float volume = AudioManager::getInstance()->getMusicVolume() + direction * KEY_VOLUME_STEP;
    // Heard at once, stored when the key is let go (a held key would write every repeat).
    setVolumeAt(Common::SOUNDS_SLIDER_MIN_X + std::clamp(volume, 0.0f, 100.0f) / 100 * Common::SOUNDS_SLIDER_SIZE_X,
                false);
    keyVolume = true;
}

bool SoundLayer::onKeyPressed(const KeyEvent& event) {
    if ((event.modifiers & (KEYMOD_CTRL | KEYMOD_ALT)) != 0) return false;
    const bool back = event.key == Key::TAB && event.has(KEYMOD_SHIFT);
    switch (event.key) {
    // Adding ROW_COUNT - 1 steps back without a negative remainder: with four rows, row 0 goes to
    // 3.
    case Key::UP: row = (row + ROW_COUNT - 1) % ROW_COUNT; break;
    case Key::DOWN: row = (row + 1) % ROW_COUNT; break;
    case Key::TAB: row = (row + (back ? ROW_COUNT - 1 : 1)) % ROW_COUNT; break;
    case Key::LEFT:
    case Key::RIGHT: {
        const int dir = event.key == Key::RIGHT ? 1 : -1;
        if (row == ROW_STYLES) styleFocus = (styleFocus + 4 + dir) % 4;
        else if (row == ROW_VOLUME) stepVolume(dir);
        break;
    }
    case '-':
    case '+':
    case '=':
        stepVolume(event.key == '-' ? -1 : 1);
        return true; // the row stays as it is
    case Key::SPACE:
        // A held key would flip the switch on every repeat; the repeat is taken but does nothing.
        if (event.repeat) return true;
        if (row == ROW_STYLES) musicCb(styleItems[styleFocus].get());
        else speakerCb(nullptr);
        break;
    case Key::ENTER:
        if (event.repeat) return true;
        if (row == ROW_STYLES) musicCb(styleItems[styleFocus].get());
        else if (row == ROW_EFFECTS) speakerCb(nullptr);
        else if (row == ROW_VOICE) voiceCb();
        break;
    default: return true; // the panel is modal: no other key means anything here
    }
    showRow();
    return true;
}

// Any key's release stores the pending volume, read from the bar; without a volume key before it,
// nothing is written.
void SoundLayer::onKeyReleased(const KeyEvent&) {
    if (!keyVolume) return;
    keyVolume = false;
    AudioManager::getInstance()->setMusicVolume(volumeBar->getPercentage());
}
