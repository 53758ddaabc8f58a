#pragma once
// The desktop's reward service: a banner at the top centre, drawn above whatever scene runs (an
// engine overlay), with a star, "¡Logro desbloqueado!" and the achievement's title. Banners queue and
// show one at a time for SHOW_SECONDS of frames; a click anywhere or a key closes the one on show
// early. The game is never paused for it. When a banner closes, its `shown` call-back runs (the host
// then reports the reward as shown) and the next one appears.
#include <deque>
#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/TouchDispatcher.h"

class AchievementBanner : public Node, public TouchDelegate {
public:
    static constexpr float SHOW_SECONDS = 3.0f;
    static constexpr const char* HEADLINE = "¡Logro desbloqueado!";
    // Claims clicks before every layer and panel.
    static constexpr int TOUCH_PRIORITY = -100000;

    // The instance, kept for the process.
    static AchievementBanner* getInstance();
    // Takes the banner off the screen, drops the queue without calling back (tests).
    static void resetForTests();

    // Queues a banner for title; shown runs on the main thread once it has closed. Main thread.
    void enqueue(const std::string& title, std::function<void()> shown);
    // Closes the banner on show (the rest of the queue goes on); nothing when none shows.
    void closeCurrent();

    bool isShowing() const { return showing_; }
    const std::string& currentTitle() const { return title_; }
    size_t queuedCount() const { return queue_.size(); }
    double elapsed() const { return elapsed_; }

    void update(float dt) override;
    bool onTouchBegan(Touch* touch) override;

private:
    AchievementBanner() = default;
    void showNext();
    void build();

    struct Item {
        std::string title;
        std::function<void()> shown;
    };
    std::deque<Item> queue_;
    std::string title_;
    std::function<void()> shown_;
    double elapsed_ = 0;
    bool showing_ = false;

    // Retained once and never released (singletons live for the process); tests reset it.
    static AchievementBanner* s_instance;
};
