#pragma once
// The bridge to the host's analytics and advertising: named events, a full-screen interstitial with a
// bounded wait that calls its owner back when it is over, and the host's panel of more applications.
// All calls run on the main thread; a host method that is missing is skipped and a yes/no query that
// cannot be made counts as no (host/HostBridge.h).
#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

class Analytics : public Node {
public:
    // Event names the game sends, each with the empty text as value.
    static constexpr const char* EVENT_FIRST_RUN = "App First Run";
    static constexpr const char* EVENT_MENU_SHOP = "Menu - Shop";
    static constexpr const char* EVENT_MENU_PROMOTION = "Menu - Promotion";
    // An interstitial that was shown but never reported closed still ends its wait after this long,
    // so its owner (the second splash) cannot be left on screen for good.
    static constexpr float SHOWN_CAP_SECONDS = 60.0f;

    // The instance, created on first use and kept for the process (s_instance).
    static Analytics* getInstance();
    // Ends a pending wait without calling back and forgets the instance (tests).
    static void resetForTests();
    // Makes this the sender of the first-run event of the layout's start-up. Call before the scene
    // manager is first used, so the event of the first launch is sent.
    static void installFirstRunSender();

    // Passes both texts to the host's "trackEvent".
    void trackEvent(const std::string& name, const std::string& value = "");

    // Starts an interstitial and calls done once it is over: at once after the host reports it
    // closed, or after `wait` seconds of frames when none became ready, or SHOWN_CAP_SECONDS after it
    // was shown if the host never reports it closed. The frames are counted whatever scene runs (the
    // node is entered by hand, not attached to a scene), and stop while the program is in the
    // background. A second request while one is pending replaces it; the first owner is called back
    // at once so it is not left waiting.
    void showInterstitial(std::function<void()> done, float wait);
    // The form with an owner object: the owner is kept alive until the call-back has run.
    template <class T>
    void showInterstitial(T* target, void (T::*callback)(), float wait) {
        RefPtr<T> keep(target);
        showInterstitial([keep, callback] { (keep.get()->*callback)(); }, wait);
    }
    // Clears `shown` and asks the host for its panel of more applications; nobody is called back.
    void showMoreApps();
    // Asks the host to open a link in the browser (the promotion screen).
    void openBrowser(const std::string& url);

    bool isPending() const { return pending_; }
    bool wasShown() const { return shown_; }

    // Per-frame step while an interstitial is pending (dt: seconds since the last frame).
    void update(float dt);

private:
    Analytics() = default;
    void finish();

    std::function<void()> done_;
    double remaining_ = 0; // double: 3600 frame times add up without drift
    double shownFor_ = 0;
    bool shown_ = false;
    bool pending_ = false;

    // Retained once and never released (singletons live for the process); tests reset it.
    static Analytics* s_instance;
};
