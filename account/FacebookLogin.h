#pragma once
// The host's social log-in. The desktop has no provider: its methods are not registered, doLogin then
// fails on the next frame and the queries answer empty or no, so nothing waits for a result.
#include <string>

class FacebookLoginDelegate {
public:
    virtual ~FacebookLoginDelegate() = default;
    virtual void facebookLoginSuccess(std::string userId) {}
    virtual void facebookLoginFailure() {}
    virtual void facebookLogoutFinished() {}
};

class FacebookLogin {
public:
    static FacebookLogin* getInstance();
    // Borrowed; the delegate clears itself before it goes away.
    void setDelegate(FacebookLoginDelegate* delegate) { delegate_ = delegate; }
    FacebookLoginDelegate* getDelegate() const { return delegate_; }

    void doLogin();
    void doLogout();
    std::string getName();
    std::string getUserMail();
    std::string getUserId();
    bool isLoggedIn();
    // Whether a host provides the social log-in at all (the log-in screen disables its button if not).
    bool isAvailable();

    // Results of the host (main loop), passed to the delegate.
    void facebookLoginSuccess(const std::string& userId);
    void facebookLoginFailure();
    void facebookLogoutFinished();

private:
    FacebookLogin() = default;
    FacebookLoginDelegate* delegate_ = nullptr;
};
