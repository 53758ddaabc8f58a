/*
 * Builds four overlaid panels once and shows at most one at a time, with showPanel() deriving what
 * is visible and enabled from panel_, waiting_ and message_. A request button's callback calls
 * startWaiting() and then asks an account singleton. The singletons' answers are recorded under
 * lock_, and the scheduled check() takes and acts on them. One outcome may send the next request,
 * so a single wait can pass through several outcomes before it ends in a message or a change of
 * scene. startWaiting() has to come before the request, because it clears the recorded outcome.
 */
#include "screens/menus/LoginScene.h"

#include "account/TGAccount.h"
#include "engine/platform/Log.h"
#include "engine/platform/Utf8.h"
#include "foundation/EventManager.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "screens/menus/MenuArt.h"

namespace {

constexpr const char* LOGIN_FAILED = "El email o la contraseña son incorrectos.";
constexpr const char* LOGIN_PROBLEM =
    "Lo sentimos. Hubo un problema al querer ingresar a tu cuenta. Por favor intenta más tarde.";
constexpr const char* MAIL_TAKEN = "Email ya registrado.";
constexpr const char* CREATE_PROBLEM =
    "Lo sentimos. Hubo un problema al querer generar tu cuenta. Por favor intenta más tarde.";
constexpr const char* SOCIAL_PROBLEM =
    "Lo sentimos. Hubo un problema al querer ingresar con tu cuenta de Facebook. Por favor intenta más tarde.";
constexpr const char* RESET_SENT = "Email para recuperación de contraseña enviado.";
constexpr const char* RESET_FAILED = "Dirección de email no válida.";
constexpr const char* PASSWORDS_DIFFER = "Las contraseñas no coinciden.";
constexpr const char* FIELD_FONT = "DINBlack.ttf";
// Each outcome waits for a tick of this timer, so a new social account, which passes through
// SocialOk, Created and LoggedIn, needs at least three ticks.
constexpr float CHECK_SECONDS = 1.0f;

// Fields: 0 log-in mail, 1 log-in password, 2 new mail, 3 new password, 4 repeated password, 5 recovery mail.
enum { LOGIN_MAIL, LOGIN_PASS, NEW_MAIL, NEW_PASS, NEW_PASS2, RECOVER_MAIL };

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx), so "contraseña" gives
// 10 although it takes 11 bytes. The field limits are in these characters, not in bytes.
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Pops bytes until a lead byte has gone, so a multi-byte character disappears whole: for "ñ" (C3
// B1) it drops B1, a continuation byte, then C3, and stops. An empty string stays empty.
void dropLastCharacter(std::string& s) {
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

} // namespace

RefPtr<LoginScene> LoginScene::create() { return ::create<LoginScene>(); }

bool LoginScene::init() {
    RefPtr<Sprite> back = MenuArt::centred("tablero_vacio.png");
    back->setColor(Common::SHADOW_COLOR);
    addChild(back, 0);
    layer_ = LoginLayer::create();
    addChild(layer_, 1);
    return true;
}

LoginScene::LoginLayer::LoginLayer() {
    // The order must match the Panel enum, because panels_ and menus_ are indexed with its values.
    const char* backs[] = {"seleccion_metodo.png", "login.png", "usuario_nuevo.png", "recuperar_contrasena.png"};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = Node::create();
        panels_[i]->addChild(MenuArt::centred(backs[i]), 0);
        addChild(panels_[i], 1);
    }
    // The layout's button points are the buttons' bottom-left corners.
    auto b = [](const char* normal, const char* pressed, const Point& at, MenuItem::Callback cb) {
        RefPtr<MenuItem> item(MenuArt::button(normal, pressed, at, std::move(cb)));
        item->setAnchorPoint({0, 0});
        return item;
    };
    // One cancel button for all panels: from the method panel it leaves for the mode menu, from
    // the others it goes back to the method panel. Setting leaving_ makes the request callbacks
    // and the Back key return early while the scene changes.
    auto cancel = [this, b](const Point& at) {
        return b("boton_cancelar_1.png", "boton_cancelar_2.png", at, [this](Node*) {
            EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
            if (panel_ == PANEL_METHOD) {
                leaving_ = true;
                SceneManager::getInstance()->showScene(Common::SCENE_MODE_MENU, true);
            } else {
                showPanel(PANEL_METHOD);
            }
        });
    };
    auto go = [this](int p) { return [this, p](Node*) { showPanel(p); }; };

    // Panel 0: the method.
    social_ = b("boton_facebook_1.png", "boton_facebook_2.png", Common::LOGIN_FB_BUTTON_COORD, [this](Node*) { socialCb(); });
    const bool social = FacebookLogin::getInstance()->isAvailable();
    // socialCb() tests isAvailable() again, since it is public and can be called without going
    // through this disabled button.
    social_->setEnabled(social);
    if (!social) social_->setOpacity(110); // shown, but there is no social log-in on this system
    menus_[0] = Menu::create({social_, b("boton_email_1.png", "boton_email_2.png", Common::LOGIN_TG_BUTTON_COORD, go(PANEL_LOGIN)),
                              cancel(Common::LOGIN_CANCEL_BUTTON_COORD)});

    // Panel 1: log in.
    auto mail1 = addField(panels_[1], LOGIN_MAIL, Common::LOGIN_LOGIN_MAIL_FIELD_COORD, false, MAIL_MAX, "email");
    auto pass1 = addField(panels_[1], LOGIN_PASS, Common::LOGIN_LOGIN_PASS_FIELD_COORD, true, PASSWORD_MAX, "contraseña");
    menus_[1] = Menu::create({mail1, pass1,
                              b("btn_iniciar_sesion_1.png", "btn_iniciar_sesion_2.png", Common::LOGIN_LOGIN_BUTTON_COORD,
                                [this](Node*) { loginCb(); }),
                              cancel(Common::LOGIN_LOGIN_CANCEL_BUTTON_COORD),
                              b("btn_usuario_nuevo_1.png", "btn_usuario_nuevo_2.png", Common::LOGIN_LOGIN_NEW_BUTTON_COORD,
                                go(PANEL_NEW_USER)),
                              b("btn_olvide_contrasena_1.png", "btn_olvide_contrasena_2.png",
                                Common::LOGIN_LOGIN_FORGOTPASS_BUTTON_COORD, go(PANEL_RECOVER))});

    // Panel 2: a new user.
    auto mail2 = addField(panels_[2], NEW_MAIL, Common::LOGIN_CREATE_MAIL_FIELD_COORD, false, MAIL_MAX, "email");
    auto pass2 = addField(panels_[2], NEW_PASS, Common::LOGIN_CREATE_PASS_FIELD_COORD, true, PASSWORD_MAX, "contraseña");
    auto pass3 = addField(panels_[2], NEW_PASS2, Common::LOGIN_CREATE_PASS2_FIELD_COORD, true, PASSWORD_MAX,
                          "repetir contraseña");
    menus_[2] = Menu::create({mail2, pass2, pass3,
                              b("btn_crear_usuario_1.png", "btn_crear_usuario_2.png", Common::LOGIN_CREATE_BUTTON_COORD,
                                [this](Node*) { createCb(); }),
                              cancel(Common::LOGIN_CREATE_CANCEL_BUTTON_COORD),
                              b("btn_usuario_existente_1.png", "btn_usuario_existente_2.png",
                                Common::LOGIN_CREATE_EXISTENT_BUTTON_COORD, go(PANEL_LOGIN)),
                              b("btn_olvide_contrasena_1.png", "btn_olvide_contrasena_2.png",
                                Common::LOGIN_CREATE_FORGOTPASS_BUTTON_COORD, go(PANEL_RECOVER))});

    // Panel 3: password recovery.
    auto mail3 = addField(panels_[3], RECOVER_MAIL, Common::LOGIN_PASS_MAIL_FIELD_COORD, false, MAIL_MAX, "email");
    menus_[3] = Menu::create({mail3,
                              b("btn_recuperar_contrasena_1.png", "btn_recuperar_contrasena_2.png",
                                Common::LOGIN_PASS_BUTTON_COORD, [this](Node*) { recoverCb(); }),
                              cancel(Common::LOGIN_PASS_CANCEL_BUTTON_COORD),
                              b("btn_usuario_nuevo_1.png", "btn_usuario_nuevo_2.png", Common::LOGIN_PASS_NEW_BUTTON_COORD,
                                go(PANEL_NEW_USER)),
                              b("btn_usuario_existente_1.png", "btn_usuario_existente_2.png",
                                Common::LOGIN_PASS_EXISTENT_BUTTON_COORD, go(PANEL_LOGIN))});
    // The menus go in at 2, above each panel's picture at 0. The text fields reach the screen this
    // way too, as items of their panel's menu.
    for (int i = 0; i < 4; ++i) {
        menus_[i]->setPosition({0, 0});
        panels_[i]->addChild(menus_[i], 2);
    }
    App42User::getInstance()->setDelegate(this);
    FacebookLogin::getInstance()->setDelegate(this);
    App42Email::getInstance()->setDelegate(this);
    setKeypadEnabled(true);
    // Has to come after the loops above, because showPanel() touches all four panels and menus,
    // whichever one it shows.
    showPanel(PANEL_METHOD);
}

// The singletons hold a plain pointer to this layer, so it must be withdrawn before the layer
// dies. Each is cleared only if it still points here; otherwise a delegate registered since then
// would be lost.
LoginScene::LoginLayer::~LoginLayer() {
    if (App42User::getInstance()->getDelegate() == this) App42User::getInstance()->setDelegate(nullptr);
    if (FacebookLogin::getInstance()->getDelegate() == this) FacebookLogin::getInstance()->setDelegate(nullptr);
    if (App42Email::getInstance()->getDelegate() == this) App42Email::getInstance()->setDelegate(nullptr);
}

// Fills fields_[index] and returns its menu item without adding it to a parent; the caller must
// put the item in the panel's menu. The press callback keeps the index and refuses the keyboard
// during a wait or while a message is up.
RefPtr<MenuItemLabel> LoginScene::LoginLayer::addField(Node*, int index, const Point& at, bool password, size_t max,
                                                       const char* placeholder) {
    Field& f = fields_[index];
    f.password = password;
    f.max = max;
    f.text = TextField::create(placeholder, Common::LOGIN_FIELD_SIZE, TextAlignment::Left, FIELD_FONT,
                               Common::LOGIN_FIELD_FONT_SIZE);
    f.text->setDelegate(this);
    f.item = MenuArt::labelButton(f.text, [this, index](Node*) {
        if (!waiting_ && !message_) fields_[index].text->attachWithIME();
    });
    f.item->setPositionInPixels(at);
    return f.item;
}

// Tells text fields from picture buttons by type: addField() makes MenuItemLabel items, which are
// skipped. A panel number outside 0..3 gives an empty list.
std::vector<MenuItem*> LoginScene::LoginLayer::panelButtons(int panel) const {
    std::vector<MenuItem*> out;
    if (panel < 0 || panel >= 4) return out;
    for (MenuItem* item : menus_[panel]->items())
        if (!dynamic_cast<MenuItemLabel*>(item)) out.push_back(item);
    return out;
}

int LoginScene::LoginLayer::indexOf(TextField* t) const {
    for (int i = 0; i < 6; ++i)
        if (fields_[i].text.get() == t) return i;
    return -1;
}

// Also called with the current panel to reapply the state after waiting_ or message_ has changed,
// so set those first. With a message up, all four panels are hidden and disabled; during a wait
// the current one stays visible but disabled. The keyboard is detached first so that typing can't
// go on into a field that is no longer shown.
void LoginScene::LoginLayer::showPanel(int panel) {
    if (TextField* t = TextInput::getInstance()->attached()) t->detachWithIME();
    panel_ = panel;
    for (int i = 0; i < 4; ++i) {
        panels_[i]->setVisible(i == panel && !message_); // a message stands in for its panel
        menus_[i]->setEnabled(i == panel && !waiting_ && !message_);
    }
}

// Counts characters, not bytes: "ñandú" takes 7 bytes but shows 5 stars.
void LoginScene::LoginLayer::refreshStars(Field& f) { f.text->setString(std::string(characters(f.typed), '*')); }

// Replaces the field's text, keeping as many whole characters as fit. In both branches n grows
// over the continuation bytes after position i, so the cut never splits a character: 30 characters
// given to a mail field keep the first 26. Unlike this, onTextFieldInsert() refuses an insertion
// that doesn't fit as a whole.
void LoginScene::LoginLayer::typeInto(int index, const std::string& text) {
    Field& f = fields_[index];
    if (f.password) {
        f.typed.clear();
        for (size_t i = 0; i < text.size();) {
            size_t n = 1;
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
            if (characters(f.typed) < f.max) f.typed += text.substr(i, n);
            i += n;
        }
        refreshStars(f);
    } else {
        std::string kept;
        for (size_t i = 0; i < text.size() && characters(kept) < f.max;) {
            size_t n = 1;
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
            kept += text.substr(i, n);
            i += n;
        }
        f.text->setString(kept);
    }
}

// For a password field this gives the stars, so requests must take the password from Field::typed.
std::string LoginScene::LoginLayer::shownText(int index) const { return fields_[index].text->getString(); }

// The result tells the field whether to insert the text itself. Password fields always get false,
// because the real text goes to typed and the stars are set here. An insertion that would pass the
// limit is dropped whole: with 19 password characters, adding 2 makes 21, over 20, and leaves the
// 19 unchanged.
bool LoginScene::LoginLayer::onTextFieldInsert(TextField* t, const std::string& text) {
    const int i = indexOf(t);
    if (i < 0) return false;
    // A lone line break closes the keyboard and is never stored.
    if (text == "\n") {
        t->detachWithIME();
        return false;
    }
    Field& f = fields_[i];
    if (f.password) {
        // The typed password stays here; the field only shows its length.
        if (characters(f.typed) + characters(text) <= f.max) f.typed += text;
        refreshStars(f);
        return false;
    }
    return characters(t->getString()) + characters(text) <= f.max;
}

// True lets the field delete its own last character. For a password the character is taken from
// typed and the stars are rebuilt, so the field must not delete one more star by itself.
bool LoginScene::LoginLayer::onTextFieldDelete(TextField* t, const std::string&) {
    const int i = indexOf(t);
    if (i < 0 || !fields_[i].password) return true;
    dropLastCharacter(fields_[i].typed);
    refreshStars(fields_[i]);
    return false;
}

void LoginScene::LoginLayer::onTextFieldAttached(TextField*) { keyboardUp_ = true; }
void LoginScene::LoginLayer::onTextFieldDetached(TextField*) { keyboardUp_ = false; }

// Call it before sending the request: it wipes any leftover outcome, and would wipe the new answer
// too if that had already been recorded. It also resets socialAttempt_, so a social attempt has to
// set that flag afterwards.
void LoginScene::LoginLayer::startWaiting() {
    if (TextField* t = TextInput::getInstance()->attached()) t->detachWithIME();
    waiting_ = true;
    socialAttempt_ = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        outcome_ = Outcome::None;
        socialResult_.clear();
    }
    // Disabling this one menu is enough, since showPanel() has already disabled the other three.
    menus_[panel_]->setEnabled(false);
    schedule("check", [this](float dt) { check(dt); }, CHECK_SECONDS);
}

void LoginScene::LoginLayer::stopWaiting() {
    waiting_ = false;
    unschedule("check");
    showPanel(panel_);
}

void LoginScene::LoginLayer::loginCb() {
    if (waiting_ || leaving_) return;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    startWaiting();
    App42User::getInstance()->loginUserWithMail(shownText(LOGIN_MAIL), field(LOGIN_PASS).typed);
}

void LoginScene::LoginLayer::createCb() {
    if (waiting_ || leaving_) return;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    // Compares the typed texts, because "abc" and "abd" both show as three stars. The test comes
    // before startWaiting(), so a mismatch sends no request.
    if (field(NEW_PASS).typed != field(NEW_PASS2).typed) {
        showMessage(PASSWORDS_DIFFER, true);
        return;
    }
    startWaiting();
    App42User::getInstance()->createUserWithMail(shownText(NEW_MAIL), field(NEW_PASS).typed);
}

void LoginScene::LoginLayer::recoverCb() {
    if (waiting_ || leaving_) return;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    startWaiting();
    App42User::getInstance()->resetUserPass(shownText(RECOVER_MAIL), "");
}

void LoginScene::LoginLayer::socialCb() {
    FacebookLogin* social = FacebookLogin::getInstance();
    if (waiting_ || leaving_ || !social->isAvailable()) return;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    startWaiting();
    // Must follow startWaiting(), which clears it; without it check() would ignore the social
    // results.
    socialAttempt_ = true;
    socialId_.clear();
    // A session the host has open already goes on as a success with its user id.
    if (social->isLoggedIn()) {
        const std::string id = social->getUserId();
        if (!id.empty()) {
            // Takes the same path as an answer from the provider: the id is recorded and the next
            // check() goes on from there. An open session with an empty id falls through to
            // doLogin() instead.
            facebookLoginSuccess(id);
            return;
        }
    }
    social->doLogin();
}

// Writes the outcome and its error under one lock, so that check() never pairs one with the error
// of another. There is no queue: a second outcome before the next tick replaces the first.
void LoginScene::LoginLayer::record(Outcome o, int error) {
    std::lock_guard<std::mutex> hold(lock_);
    outcome_ = o;
    error_ = error;
}

void LoginScene::LoginLayer::loginUserSuccess(std::string) { record(Outcome::LoggedIn, 0); }
void LoginScene::LoginLayer::loginUserFailure(std::string, App42UserSessionError e) { record(Outcome::LoginFailed, e); }
void LoginScene::LoginLayer::createUserSuccess(std::string, std::string) { record(Outcome::Created, 0); }
void LoginScene::LoginLayer::createUserFailure(std::string, App42UserRegistrationError e) {
    record(Outcome::CreateFailed, e);
}
void LoginScene::LoginLayer::resetUserPassSuccess(std::string, std::string, std::string) { record(Outcome::ResetSent, 0); }
void LoginScene::LoginLayer::resetUserPassFailure(std::string, App42UserSessionError e) { record(Outcome::ResetFailed, e); }
void LoginScene::LoginLayer::facebookLoginSuccess(std::string userId) {
    Log::print("FB log ok.");
    // Only a provider this host offers vouches for a social account: a success reported where there is
    // none (the desktop), or with no id, is not trusted.
    if (!FacebookLogin::getInstance()->isAvailable() || userId.empty()) {
        record(Outcome::SocialFailed, 0);
        return;
    }
    // Sets the fields directly instead of calling record(), which would lock the same
    // non-recursive mutex again. Holding the lock over all three keeps check() from seeing
    // SocialOk without its id.
    std::lock_guard<std::mutex> hold(lock_);
    outcome_ = Outcome::SocialOk;
    error_ = 0;
    socialResult_ = std::move(userId);
}
void LoginScene::LoginLayer::facebookLoginFailure() {
    Log::print("FB log failed.");
    record(Outcome::SocialFailed, 0);
}

// Takes the recorded outcome, resets it to None so that it is handled once, and releases the lock
// before acting. Requests sent from here may end in record(), which needs that lock. The timer
// keeps running between steps: a new social account goes SocialOk, Created, LoggedIn, and an
// existing one goes SocialOk, CreateFailed, LoggedIn.
void LoginScene::LoginLayer::check(float) {
    Outcome o;
    int error;
    std::string socialId;
    {
        std::lock_guard<std::mutex> hold(lock_);
        o = outcome_;
        error = error_;
        socialId = std::move(socialResult_);
        // A moved-from string has an unspecified value, so it is cleared explicitly.
        socialResult_.clear();
        outcome_ = Outcome::None;
    }
    // Social results count only while a social attempt waits for them.
    if ((o == Outcome::SocialOk || o == Outcome::SocialFailed) && !socialAttempt_) return;
    // A social result rejected just above has already been taken from outcome_, so it is dropped,
    // not kept for later, and the timer goes on waiting.
    switch (o) {
    case Outcome::None: return;
    case Outcome::LoggedIn: {
        // waiting_ stays true on this path, so the buttons remain disabled until the scene has
        // changed.
        unschedule("check");
        // A log-in that follows account creation still has the new-user panel open, so the address
        // is read from that panel's field.
        const std::string mail = shownText(panel_ == PANEL_NEW_USER ? NEW_MAIL : LOGIN_MAIL);
        // The e-mail user is named by the part before "@": with the sign at index 3, the first
        // three characters are kept. Without one, find() returns npos and the whole text is used.
        // socialAttempt_ is cleared only after this has read it.
        App42User::getInstance()->setUserName(socialAttempt_ ? FacebookLogin::getInstance()->getName()
                                                              : mail.substr(0, mail.find('@')));
        socialAttempt_ = false;
        // The cloud's copy first, then this device's coins and packs merged into it.
        Common::TGAccount::getInstance()->syncAfterLogin();
        leaving_ = true;
        SceneManager::getInstance()->showScene(Common::SCENE_MODE_MENU, true);
        return;
    }
    // The fields still hold what the account was created with, because they can't take the
    // keyboard during a wait.
    case Outcome::Created:
        // The new account is logged in at once: the social one by its id, the e-mail one with what was typed.
        if (socialAttempt_) App42User::getInstance()->loginUserWithFB(socialId_);
        else App42User::getInstance()->loginUserWithMail(shownText(NEW_MAIL), field(NEW_PASS).typed);
        return;
    // Creation is tried first even for a returning user; the failure with error 1 or 2 is what
    // leads to the log-in below. The id is kept in socialId_ because that later step needs it and
    // socialResult_ has been emptied.
    case Outcome::SocialOk:
        socialId_ = socialId;
        Log::print("Creating FB.");
        App42User::getInstance()->createUserWithFB(socialId_, FacebookLogin::getInstance()->getUserMail());
        return;
    case Outcome::LoginFailed:
        if (socialAttempt_) {
            socialAttempt_ = false;
            showMessage(SOCIAL_PROBLEM, true);
            return;
        }
        // Error 1 gets the wrong mail or password text; other errors get the general one.
        showMessage(error == 1 ? LOGIN_FAILED : LOGIN_PROBLEM, true);
        return;
    case Outcome::CreateFailed:
        if (socialAttempt_ && (error == 1 || error == 2)) {
            // The social account exists already: log in to it.
            Log::print("create fail dup.");
            App42User::getInstance()->loginUserWithFB(socialId_);
            return;
        }
        if (socialAttempt_) {
            socialAttempt_ = false;
            showMessage(SOCIAL_PROBLEM, true);
            return;
        }
        Log::print("create fail unknown %d - %d.", static_cast<int>(o), error);
        showMessage(error == 1 || error == 2 ? MAIL_TAKEN : CREATE_PROBLEM, true);
        return;
    case Outcome::ResetSent: showMessage(RESET_SENT, false); return;
    case Outcome::ResetFailed: showMessage(RESET_FAILED, true); return;
    case Outcome::SocialFailed:
        socialAttempt_ = false;
        showMessage(SOCIAL_PROBLEM, true);
        return;
    }
}

// Ends any wait and puts a message in place of the current panel. An earlier message is removed
// first, so they never pile up. The error flag only changes the look: the error colour and a font
// 1.1 times as large, so 20 would become 22.
void LoginScene::LoginLayer::showMessage(const std::string& text, bool error) {
    waiting_ = false;
    unschedule("check");
    if (message_) message_->removeFromParent();
    messageText_ = text;
    message_ = Node::create();
    message_->addChild(MenuArt::centred("atencion.png"), 0);
    const float size = Common::GOHOME_FONT_SIZE * (error ? 1.1f : 1.0f);
    RefPtr<Label> label = Label::create(text, MenuArt::FONT_TEXT, size, Common::GOHOME_LABEL_SIZE, TextAlignment::Center,
                                        VerticalTextAlignment::Center);
    if (error) label->setColor(Common::LOGIN_ERROR_COLOR);
    // Comes after the text and the enlarged error size are set, so that the fitting works on the
    // final label.
    MenuArt::fitToBox(label.get(), 8);
    label->setPositionInPixels(Common::RESUME_TEXT_COORD);
    message_->addChild(label, 1);
    auto ok = MenuArt::button("boton_continuar.png", "boton_continuar_2.png", Common::RESUMEGAME_BUTTON_COORD,
                              [this](Node*) { continueCb(); });
    RefPtr<Menu> menu = Menu::create({ok});
    menu->setPosition({0, 0});
    message_->addChild(menu, 1);
    addChild(message_, 5);
    // message_ is already set here, which is what makes showPanel() hide the panel and disable its
    // menu.
    showPanel(panel_);
    KeyboardFocus::focus(ok.get());
}

// Goes back to the panel the message covered, with its fields as they were. message_ must be null
// before showPanel() runs, or the panel would stay hidden.
void LoginScene::LoginLayer::continueCb() {
    if (!message_) return;
    message_->removeFromParent();
    message_ = nullptr;
    messageText_.clear();
    showPanel(panel_);
}

// Works during a wait too, as it tests only leaving_; the destructor then withdraws the delegates.
// It goes to the main menu from any panel, while the cancel button steps back through the method
// panel to the mode menu.
void LoginScene::LoginLayer::onKeyBack() {
    if (leaving_) return;
    leaving_ = true;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    SceneManager::getInstance()->showScene(Common::SCENE_MAIN_MENU, true);
}
