#pragma once
// The host's e-mail service: sender accounts and sending. Results reach the delegate on the main loop.
#include <string>
#include <vector>

using App42EmailError = int;
enum App42EmailMIME { APP42_EMAIL_PLAIN_TEXT = 0, APP42_EMAIL_HTML = 1 };

struct App42EmailConfig {
    std::string emailId;
    std::string host;
    int port = 0;
    bool secure = false;
    bool operator==(const App42EmailConfig&) const = default;
};

class App42EmailDelegate {
public:
    virtual ~App42EmailDelegate() = default;
    virtual void createEmailIdSuccess(std::string emailId) {}
    virtual void createEmailIdFailure(std::string emailId, App42EmailError error) {}
    virtual void removeEmailIdSuccess(std::string emailId) {}
    virtual void removeEmailIdFailure(std::string emailId, App42EmailError error) {}
    virtual void getEmailIdsSuccess(std::vector<App42EmailConfig> configs) {}
    virtual void getEmailIdsFailure(App42EmailError error) {}
    virtual void sendEmailSuccess(std::string from, std::string to) {}
    virtual void sendEmailFailure(std::string from, std::string to, App42EmailError error) {}
};

class App42Email {
public:
    static App42Email* getInstance();
    static void resetForTests();
    // Borrowed; the delegate clears itself before it goes away.
    void setDelegate(App42EmailDelegate* delegate) { delegate_ = delegate; }
    App42EmailDelegate* getDelegate() const { return delegate_; }

    // The sender's password passes straight to the host; nothing keeps it.
    void createEmailId(const std::string& emailId, const std::string& password, const std::string& host, int port,
                       bool secure);
    void removeEmailId(const std::string& emailId);
    void getEmailIds();
    void sendEmail(const std::string& from, const std::string& to, const std::string& subject, const std::string& body,
                   App42EmailMIME mime);

    // Results of the host (main loop).
    void createEmailIdSuccess(const std::string& emailId);
    void createEmailIdFailure(const std::string& emailId, App42EmailError error);
    void removeEmailIdSuccess(const std::string& emailId);
    void removeEmailIdFailure(const std::string& emailId, App42EmailError error);
    // One sender of a getEmailIds answer; getEmailIdsSuccess then hands the list over and empties it.
    void getEmailId(const std::string& emailId, const std::string& host, int port, bool secure);
    void getEmailIdsSuccess();
    void getEmailIdsFailure(App42EmailError error);
    void sendEmailSuccess(const std::string& from, const std::string& to);
    void sendEmailFailure(const std::string& from, const std::string& to, App42EmailError error);

private:
    App42Email() = default;
    App42EmailDelegate* delegate_ = nullptr;
    std::vector<App42EmailConfig> configs_;
};
