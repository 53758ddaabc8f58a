#pragma once
// The log-in screen: choose a method (the social log-in is shown disabled where no host provides it),
// log in with an e-mail address and a password, create an account, or ask for a password reset. Each
// request disables the panel's buttons until its outcome, checked once a second, turns into the next
// screen or a message. Typed passwords live only in this layer and show as one "*" per character.
// Keys: Tab/arrows move between fields and buttons, Enter presses; Esc -> main menu.
#include <mutex>
#include <string>
#include <vector>

#include "account/App42Email.h"
#include "account/App42User.h"
#include "account/FacebookLogin.h"
#include "engine/core/Engine.h"
#include "screens/menus/MenuArt.h"

class LoginScene : public Scene {
public:
    enum Panel { PANEL_METHOD = 0, PANEL_LOGIN = 1, PANEL_NEW_USER = 2, PANEL_RECOVER = 3 };
    static constexpr size_t MAIL_MAX = 26;
    static constexpr size_t PASSWORD_MAX = 20;

    class LoginLayer : public Layer,
                       public App42UserDelegate,
                       public FacebookLoginDelegate,
                       public App42EmailDelegate,
                       public TextFieldDelegate {
    public:
        static RefPtr<LoginLayer> create() { return RefPtr<LoginLayer>(new LoginLayer()); }
        LoginLayer();
        ~LoginLayer() override;

        void showPanel(int panel);
        int currentPanel() const { return panel_; }
        bool isWaiting() const { return waiting_; }
        const std::string& messageText() const { return messageText_; }
        bool isShowingMessage() const { return message_ != nullptr; }
        // The typed texts (tests and the screenshot states). field: 0 log-in mail, 1 log-in password,
        // 2 new mail, 3 new password, 4 repeated password, 5 recovery mail.
        void typeInto(int field, const std::string& text);
        std::string shownText(int field) const;
        MenuItem* socialButton() const { return social_.get(); }
        // The buttons of a panel, text fields left out (tests of the layout).
        std::vector<MenuItem*> panelButtons(int panel) const;

        void loginCb();
        void createCb();
        void recoverCb();
        void socialCb();
        void continueCb();
        void onKeyBack() override;
        void check(float dt);

        // Outcomes from the account singletons: recorded under the lock, acted on by check().
        void loginUserSuccess(std::string userId) override;
        void loginUserFailure(std::string name, App42UserSessionError error) override;
        void createUserSuccess(std::string name, std::string second) override;
        void createUserFailure(std::string name, App42UserRegistrationError error) override;
        void resetUserPassSuccess(std::string name, std::string a, std::string b) override;
        void resetUserPassFailure(std::string name, App42UserSessionError error) override;
        void facebookLoginSuccess(std::string userId) override;
        void facebookLoginFailure() override;

        bool onTextFieldInsert(TextField* field, const std::string& text) override;
        bool onTextFieldDelete(TextField* field, const std::string& removed) override;
        void onTextFieldAttached(TextField* field) override;
        void onTextFieldDetached(TextField* field) override;

    private:
        struct Field {
            RefPtr<TextField> text;
            bool password = false;
            size_t max = 0;
            std::string typed;
            RefPtr<MenuItemLabel> item;
        };
        enum class Outcome {
            None, LoggedIn, LoginFailed, Created, CreateFailed, ResetSent, ResetFailed, SocialFailed, SocialOk
        };

        Field& field(int i) { return fields_[i]; }
        int indexOf(TextField* t) const;
        RefPtr<MenuItemLabel> addField(Node* panel, int index, const Point& at, bool password, size_t max,
                                       const char* placeholder);
        void startWaiting();
        void stopWaiting();
        void record(Outcome o, int error);
        void showMessage(const std::string& text, bool error);
        void refreshStars(Field& f);

        RefPtr<Node> panels_[4];
        RefPtr<Menu> menus_[4];
        Field fields_[6];
        RefPtr<MenuItem> social_;
        RefPtr<Node> message_;
        std::string messageText_;
        int panel_ = PANEL_METHOD;
        bool waiting_ = false;
        bool leaving_ = false;
        bool keyboardUp_ = false;
        std::mutex lock_;
        Outcome outcome_ = Outcome::None;
        int error_ = 0;
        std::string socialResult_; // the social id a success reported (under the lock)
        // The account being made or entered is the social log-in's (its id), not the e-mail's.
        bool socialAttempt_ = false;
        std::string socialId_;
    };

    static RefPtr<LoginScene> create();
    bool init();
    LoginLayer* getLayer() const { return layer_.get(); }

private:
    MenuArt::SheetLoads sheets_{"buttons.plist", "botones_login.plist", "botones_packs.plist"};
    RefPtr<LoginLayer> layer_;
};
