/*
 * Shows three toggles and writes each choice straight to AccessOptions, then rebuilds the button
 * texts from the stored values. Turning speech on, or changing the voice while it is on, speaks a
 * sample and sets trying_. While trying_ is set, update polls the reader until the sample ends or
 * the voice proves unavailable, in which case the option is switched off again.
 */
#include "screens/game/AccessPanel.h"

#include "audio/SpeechReader.h"
#include "foundation/AccessOptions.h"
#include "foundation/EventManager.h"
#include "foundation/Layout.h"
#include "screens/menus/MenuArt.h"

namespace {
const char* yesNo(bool on) { return on ? "Sí" : "No"; }
} // namespace

// The buttons start with empty text and refresh fills them in, so it has to run after all three
// exist.
AccessPanel::AccessPanel() {
    const Size win = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B{12, 32, 24, 235}), 0);
    RefPtr<Label> title = Label::create("ACCESIBILIDAD", MenuArt::FONT_NAMES, Common::MENU_FONT_SIZE_S * 1.3f);
    title->setPosition(win.width / 2, win.height * 0.82f);
    addChild(title, 1);
    const float size = Common::MENU_FONT_SIZE_S;
    largeText_ = MenuArt::textButton("", size, [this](Node* n) { largeTextCb(n); });
    speak_ = MenuArt::textButton("", size, [this](Node* n) { speakCb(n); });
    voice_ = MenuArt::textButton("", size, [this](Node* n) { voiceCb(n); });
    menu_ = Menu::create({largeText_, speak_, voice_, MenuArt::textButton("Volver", size, [this](Node* n) { backCb(n); })});
    menu_->alignItemsVerticallyWithPadding(Common::MENU_MARGIN);
    menu_->setPosition(win.width / 2, win.height * 0.47f);
    menu_->setFocusWrap(true);
    addChild(menu_, 1);
    status_ = Label::create("", MenuArt::FONT_TEXT, size * 0.8f);
    status_->setPosition(win.width / 2, win.height * 0.12f);
    addChild(status_, 1);
    refresh();
    setKeypadEnabled(true);
    setTouchEnabled(true); // the panel takes the touches the entries underneath would get
    scheduleUpdate();
}

// The texts come from the stored options and not from the click, so they also stay right when
// update turns speech off.
void AccessPanel::refresh() {
    largeText_->setString(std::string("Texto grande: ") + yesNo(AccessOptions::largeText()));
    speak_->setString(std::string("Leer las preguntas en voz alta: ") + yesNo(AccessOptions::speakQuestions()));
    const bool latin = AccessOptions::voice() == AccessOptions::VOICE_LATIN_AMERICA;
    voice_->setString(std::string("Voz: ") + (latin ? "español latinoamericano" : "español de España"));
}

void AccessPanel::largeTextCb(Node*) {
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    AccessOptions::setLargeText(!AccessOptions::largeText());
    refresh();
}

// Three cases: speech on is turned off and silenced; speech off with no voice known to be missing
// is turned on with a sample; a voice already known to be missing shows the notice and leaves the
// option off.
void AccessPanel::speakCb(Node*) {
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    SpeechReader* reader = SpeechReader::shared();
    if (AccessOptions::speakQuestions()) {
        AccessOptions::setSpeakQuestions(false);
        reader->stop();
        trying_ = false;
    } else if (reader->unavailable()) {
        status_->setString(NO_VOICE);
    } else {
        AccessOptions::setSpeakQuestions(true);
        reader->speak({"Leer las preguntas en voz alta."}, AccessOptions::voice());
        // Missing speech data may show up only after this attempt, so update keeps watching it.
        trying_ = true;
    }
    refresh();
}

void AccessPanel::voiceCb(Node*) {
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    // Holds the voice before the switch, which is why the sample below names the opposite one:
    // coming from the Latin American voice it says "Español de España."
    const bool latin = AccessOptions::voice() == AccessOptions::VOICE_LATIN_AMERICA;
    AccessOptions::setVoice(latin ? AccessOptions::VOICE_SPAIN : AccessOptions::VOICE_LATIN_AMERICA);
    refresh();
    if (AccessOptions::speakQuestions() && !SpeechReader::shared()->unavailable()) {
        SpeechReader::shared()->speak({latin ? "Español de España." : "Español latinoamericano."}, AccessOptions::voice());
        trying_ = true;
    }
}

void AccessPanel::update(float) {
    if (!trying_) return;
    SpeechReader* reader = SpeechReader::shared();
    // The reader's state is looked at only after a poll, so both tests below see the result of
    // this frame.
    reader->poll();
    if (reader->unavailable()) {
        trying_ = false;
        // The option was stored as on when the sample began, so it has to be taken back here.
        AccessOptions::setSpeakQuestions(false);
        status_->setString(NO_VOICE);
        refresh();
    } else if (!reader->busy()) {
        trying_ = false;
    }
}

void AccessPanel::backCb(Node*) {
    // Both the button and the back key lead here; the flag keeps a second call from running the
    // callback twice.
    if (closed_) return;
    closed_ = true;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    SpeechReader::shared()->stop();
    unscheduleUpdate();
    auto back = back_;
    removeFromParent();
    if (back) back(this);
}
