#pragma once
// The logged-in user of the cloud service: its id and session kept in the settings store, its display
// name kept in a cloud document, and a delegate told how each account request ended. Requests go to
// the host; their results come back on the main loop.
#include <string>

#include "account/App42Storage.h"
#include "account/RetryBackoff.h"
#include "engine/core/Ref.h"

class Node;

using App42UserRegistrationError = int;
using App42UserSessionError = int;

class App42UserDelegate {
public:
    virtual ~App42UserDelegate() = default;
    virtual void createUserSuccess(std::string name, std::string second) {}
    virtual void createUserFailure(std::string name, App42UserRegistrationError error) {}
    virtual void loginUserSuccess(std::string userId) {}
    virtual void loginUserFailure(std::string name, App42UserSessionError error) {}
    virtual void setMailSuccess(std::string name, std::string email) {}
    virtual void setMailFailure(std::string name, std::string email, App42UserRegistrationError error) {}
    virtual void getMailSuccess(std::string name, std::string email) {}
    virtual void getMailFailure(std::string name, std::string email, App42UserSessionError error) {}
    virtual void fetchUserDataSuccess(std::string userId) {}
    virtual void fetchUserDataFailure(std::string userId, App42UserSessionError error) {}
    virtual void logoutUserSuccess(std::string name) {}
    virtual void logoutUserFailure(std::string name, App42UserSessionError error) {}
    virtual void resetUserPassSuccess(std::string name, std::string a, std::string b) {}
    virtual void resetUserPassFailure(std::string name, App42UserSessionError error) {}
};

class App42User : public App42StorageDelegate {
public:
    static constexpr const char* USER_ID_KEY = "APP42_USER_ID";
    static constexpr const char* SESSION_ID_KEY = "APP42_SESSION_ID";
    static constexpr const char* INFO_DB = "TamberGames";
    static constexpr const char* INFO_COLLECTION = "TG_UserInfo";
    static constexpr float CREATE_RETRY_SECONDS = 1.0f;
    enum InfoState { INFO_IDLE = 0, INFO_FETCHING = 1, INFO_STORING = 2 };

    // Created on first use; a stored session starts the fetch of the display name.
    static App42User* getInstance();
    // Forgets the instance's state and re-reads the settings store (tests).
    static void resetForTests();

    // The delegate is borrowed; it must clear itself (setDelegate(nullptr)) before it goes away.
    void setDelegate(App42UserDelegate* delegate) { delegate_ = delegate; }
    App42UserDelegate* getDelegate() const { return delegate_; }
    bool isLoggedIn() const { return !sessionId_.empty(); }
    std::string getLoggedInUser() const { return userId_; }
    std::string getStorageIdentifier() const { return userId_; }
    std::string getUserName() const { return userName_; }
    InfoState infoState() const { return infoState_; }

    // Account requests (main loop). Passwords pass straight to the host; nothing keeps them.
    void createUser(const std::string& name, const std::string& email, const std::string& password);
    void createUserWithMail(const std::string& email, const std::string& password);
    void createUserWithFB(const std::string& socialId, const std::string& email);
    void loginUser(const std::string& name, const std::string& password);
    void loginUserWithMail(const std::string& email, const std::string& password);
    void loginUserWithFB(const std::string& socialId);
    void logoutUser();
    // Forgets the session on this device at once (and stops the display-name retries).
    void forceLogout();
    void resetUserPass(const std::string& email, const std::string& second);
    // Stores a new display name in the user-info document.
    void setUserName(const std::string& name);
    // The display name on the service's account record (the host's setUserFirstName).
    void setApp42UserName(const std::string& name);

    // Results of the host (main loop).
    void createUserSuccess(const std::string& name, const std::string& second);
    void createUserFailure(const std::string& name, const std::string& email, const std::string& password,
                           App42UserRegistrationError error);
    void loginUserSuccess(const std::string& userId, const std::string& sessionId);
    void loginUserFailure(const std::string& name, App42UserSessionError error);
    void logoutUserSuccess(const std::string& name);
    void logoutUserFailure(const std::string& name, App42UserSessionError error);
    void resetUserPassSuccess(const std::string& name, const std::string& a, const std::string& b);
    void resetUserPassFailure(const std::string& name, App42UserSessionError error);

    void getDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document) override;
    void getDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error) override;
    void saveDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document) override;
    void saveDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error) override;

    // The wait before the next retry of the user-info document (tests).
    float nextRetryDelay() const { return backoff_.peek(); }
    // Account names of e-mail accounts: "mail_" and the UTC time (seconds) of the attempt. Tests may
    // fix the clock.
    static std::string mailAccountName();
    static void setClockForTests(long long (*now)());

private:
    App42User();
    void fetchUserInfo();
    // Fetches again after the back-off wait; dropped when the user logs out meanwhile.
    void retryUserInfo();

    std::string userId_, sessionId_, userName_;
    App42UserDelegate* delegate_ = nullptr;
    InfoState infoState_ = INFO_IDLE;
    RetryBackoff backoff_;
    RefPtr<Node> timer_; // runs the retries on the director's clock
    unsigned generation_ = 0; // bumped by every log-out, so older retries do nothing
};
