/*
 * Passes events, links and the more-apps request to the host, and runs one interstitial wait at a
 * time. showInterstitial stores the call-back and schedules update, which asks the host at each
 * frame until the interstitial is closed, none became ready in time or the cap is reached; finish
 * then ends the wait.
 */
#include "analytics/Analytics.h"

#include <utility>

#include "engine/platform/Log.h"
#include "foundation/Layout.h"
#include "host/HostBridge.h"
#include "host/Natives.h"

Analytics* Analytics::s_instance = nullptr;

namespace {
Host::HostBridge* host() { return Host::HostBridge::getInstance(); }
const char* const CLS = Host::ANALYTICS_CLASS;
// Frame times are floats; a wait counts as over within this much of its end, so 4 s of 1/60 s frames
// ends on frame 240 and not one later.
constexpr double TIME_SLACK = 1e-4;
} // namespace

Analytics* Analytics::getInstance() {
    if (!s_instance) {
        s_instance = new Analytics();
        s_instance->retain();
    }
    return s_instance;
}

void Analytics::resetForTests() {
    if (!s_instance) return;
    s_instance->unscheduleUpdate();
    if (s_instance->isRunning()) s_instance->onExit();
    Analytics* old = s_instance;
    s_instance = nullptr;
    old->release();
}

void Analytics::installFirstRunSender() {
    Common::setFirstRunSender([](const char* event, const char* value) { getInstance()->trackEvent(event, value); });
}

void Analytics::trackEvent(const std::string& name, const std::string& value) {
    host()->call(CLS, "trackEvent", Host::SIG_SS_VOID, {name, value});
}

void Analytics::showInterstitial(std::function<void()> done, float wait) {
    if (pending_) {
        Log::print("Analytics: a second interstitial request replaces the pending one");
        // Must come before the new values are stored, since finish consumes done_ and clears
        // pending_.
        finish();
    }
    done_ = std::move(done);
    remaining_ = wait;
    shownFor_ = 0;
    shown_ = false;
    pending_ = true;
    if (!isRunning()) onEnter();
    scheduleUpdate();
    host()->call(CLS, "cacheInterstitial", Host::SIG_VOID);
}

void Analytics::showMoreApps() {
    shown_ = false;
    host()->call(CLS, "showMoreApps", Host::SIG_VOID);
}

void Analytics::openBrowser(const std::string& url) { host()->call(CLS, "openBrowser", Host::SIG_S_VOID, {url}); }

void Analytics::update(float dt) {
    if (!pending_) return;
    // The wait runs down only while nothing is ready; the time shown starts counting on the frame
    // after showing.
    if (!shown_) {
        shown_ = host()->callBool(CLS, "hasCachedInterstitial");
        if (shown_)
            host()->call(CLS, "showInterstitial", Host::SIG_VOID);
        else
            remaining_ -= dt;
    } else {
        shownFor_ += dt;
    }
    const bool dismissed = host()->callBool(CLS, "hasDismissedInterstitial");
    // With frames of 1/60 s the cap is reached after 3600 counted frames; the slack absorbs float
    // rounding.
    if (shown_ && !dismissed && shownFor_ + TIME_SLACK >= SHOWN_CAP_SECONDS) {
        Log::print("Analytics: the interstitial was not reported closed within %.0f s; going on", double(SHOWN_CAP_SECONDS));
        finish();
        return;
    }
    if (dismissed || (!shown_ && remaining_ <= TIME_SLACK)) finish();
}

void Analytics::finish() {
    unscheduleUpdate();
    if (isRunning()) onExit();
    pending_ = false;
    // The call-back is moved out and the state cleared before it runs, so it may start another
    // interstitial without that request being wiped afterwards.
    std::function<void()> done = std::move(done_);
    done_ = nullptr;
    if (done) done();
}
