#include "screens/game/OnlineTurns.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "rules/GamePayload.h"
#include "screens/game/GameArt.h"
#include "screens/game/Leaving.h"
#include "screens/game/QuizLayer.h"

namespace {
constexpr Common::Event EVENTS[] = {Common::EVENT_TURN_STARTED, Common::EVENT_QUESTION_SHOWN, Common::EVENT_GAME_WON};
const Color4B PLATE_COLOR{20, 20, 30, 200};
const Color4B VEIL_COLOR{0, 0, 0, 150};
constexpr float MIN_TEXT_SIZE = 6;

std::string withName(const char* format, const std::string& name) {
    char text[256];
    std::snprintf(text, sizeof text, format, name.c_str());
    return text;
}

bool isColor(int c) { return c >= 0 && c < Common::CATEGORY_COUNT; }
} // namespace

RefPtr<OnlineTurns> OnlineTurns::create(const std::string& localUser) {
    return RefPtr<OnlineTurns>(new OnlineTurns(localUser));
}

OnlineTurns::OnlineTurns(std::string localUser) : localUser_(std::move(localUser)) {
    for (Common::Event e : EVENTS) EventManager::getInstance()->addHandler(e, this);
    registered_ = true;
    NetState* net = NetState::getInstance();
    net->setStatusView(this);
    net->isReplayingTurn(false);
    leave_ = [] { Leaving::midGame(); };
    // Every frame: a step that has arrived is replayed on the next frame, not up to half a second later.
    schedule("onlinePoll", [this](float dt) { poll(dt); });
}

OnlineTurns::~OnlineTurns() { detach(); }

void OnlineTurns::detach() {
    if (!registered_) return;
    registered_ = false;
    for (Common::Event e : EVENTS) EventManager::getInstance()->removeHandler(e, this);
    unschedule("onlinePoll");
    NetState* net = NetState::getInstance();
    if (net->getStatusView() == this) net->setStatusView(nullptr);
    net->isReplayingTurn(false);
    net->leaveRoom(false);
    queue_.clear();
}

bool OnlineTurns::isRemote(const char* name) const { return name && *name && localUser_ != name; }

// --- the bus -----------------------------------------------------------------------------------------

void OnlineTurns::handle(Common::Event event, std::map<std::string, const void*>& payload) {
    if (ended_) return;
    const char* name = Payload::find(payload, Payload::NAME);
    switch (event) {
    case Common::EVENT_TURN_STARTED:
        // Whoever's turn it is, nothing is being replayed any more: the local player's steps are recorded.
        replaying_ = false;
        NetState::getInstance()->isReplayingTurn(false);
        if (!leftUser_.empty()) {
            end(withName(LEFT_TEXT, leftUser_));
            break;
        }
        if (isRemote(name)) startWaiting(name, true);
        else stopWaiting();
        break;
    case Common::EVENT_QUESTION_SHOWN:
        if (replaying_) questionAsked_ = true;
        break;
    case Common::EVENT_GAME_WON:
        over_ = true;
        stopWaiting();
        break;
    default: break;
    }
}

// --- waiting and replaying ---------------------------------------------------------------------------

void OnlineTurns::startWaiting(const std::string& who, bool expectRoll) {
    remoteOnTurn_ = who;
    waiting_ = true;
    expectRoll_ = expectRoll;
    Log::print("Waiting next answer event.");
    waitingText_ = withName(WAITING_TEXT, who);
    if (!waitingLabel_) {
        waitingLabel_ = Label::create(waitingText_, GameArt::FONT_QUIZ, Common::GOHOME_FONT_SIZE * 0.7f, Size(),
                                      TextAlignment::Center);
        waitingLabel_->setColor({255, 255, 255});
        const float c = Director::getInstance()->getContentScaleFactor();
        const float pad = 10 * Common::SPRITE_SCALE;
        const Size text = waitingLabel_->getContentSizeInPixels();
        waitingPlate_ = LayerColor::create(PLATE_COLOR, (text.width + 4 * pad) / c, (text.height + 2 * pad) / c);
        waitingPlate_->setIgnoreAnchorPointForPosition(false);
        waitingPlate_->setAnchorPoint({0.5f, 0.5f});
        // In the board's middle, where the die rolls once the step is here.
        const Point at{Common::CENTER_COORD_X, Common::CENTER_COORD_Y};
        waitingPlate_->setPositionInPixels(at);
        waitingLabel_->setPositionInPixels(at);
        addChild(waitingPlate_, 0);
        addChild(waitingLabel_, 1);
    } else {
        waitingLabel_->setString(waitingText_);
    }
    // Shown only while nothing is queued: a step already here is replayed on the next frame.
    const bool show = queue_.empty();
    waitingPlate_->setVisible(show);
    waitingLabel_->setVisible(show);
}

void OnlineTurns::stopWaiting() {
    waiting_ = false;
    if (waitingLabel_) waitingLabel_->setVisible(false);
    if (waitingPlate_) waitingPlate_->setVisible(false);
}

void OnlineTurns::poll(float) {
    // While the pause menu is open the board stands still: the step waits for it.
    if (!waiting_ || ended_ || over_ || gamePaused) return;
    if (queue_.empty()) {
        if (!leftUser_.empty()) {
            end(withName(LEFT_TEXT, leftUser_));
            return;
        }
        if (waitingLabel_ && !waitingLabel_->isVisible()) {
            waitingLabel_->setVisible(true);
            waitingPlate_->setVisible(true);
        }
        return;
    }
    const bool expectRoll = expectRoll_;
    stopWaiting();
    queue_.take();
    waits_.push_back(queue_.currentWait());
    const NetState::EvAnswer& step = queue_.current();
    // A turn opens with a roll; the steps after a right answer carry none.
    if ((step.dice > 0) != expectRoll) {
        desync(expectRoll ? "a step without a roll at the start of a turn" : "a roll in the middle of a turn");
        return;
    }
    replaying_ = true;
    questionAsked_ = false;
    queue_.replayCurrent();
}

bool OnlineTurns::pinMoveEnded() {
    if (!replaying_ || ended_) return false;
    if (questionAsked_) {
        // The question of this step is over and the pin moved on after a right answer: the rest of the
        // turn is in the remote player's next step.
        startWaiting(remoteOnTurn_, false);
        return true;
    }
    NetState::EvAnswer step = queue_.current();
    EventPayload payload;
    Payload::set(payload, Payload::ANSWER_EVENT, step);
    EventManager::getInstance()->notify(Common::EVENT_MOVE_DONE, payload);
    return true;
}

bool OnlineTurns::replayQuestion(QuizLayer& quiz, const QuizManager::QuizQuestion* question, const char* name) {
    const NetState::EvAnswer& step = queue_.current();
    if (!question || step.answer >= static_cast<int>(question->getAnswerCount())) {
        desync("an answer the question does not have");
        return false;
    }
    quiz.scriptAnswer(step.answer, step.late == 1 ? LATE_ANSWER_TICK : ANSWER_TICK);
    quiz.showQuestion(question, name, true, false);
    return true;
}

bool OnlineTurns::replayLapStar(QuizLayer& quiz, unsigned int colors) {
    const int c = queue_.current().prizeColor;
    if (!isColor(c) || !(colors & (1u << c))) {
        desync("a lap star that was not offered");
        return false;
    }
    // The computer takes the lowest colour it is offered: offer it only the one chosen.
    quiz.showSelectPrize(true, 1u << c);
    return true;
}

bool OnlineTurns::replayRobbery(QuizLayer& quiz, unsigned int colors, unsigned int) {
    const int c = queue_.current().robColor;
    if (!isColor(c) || !(colors & (1u << c))) {
        desync("a robbed star that was not offered");
        return false;
    }
    // The panel shows every star on offer; the computer goes for the one it prefers, here the one chosen.
    quiz.showStealPrize(true, colors, 1u << c);
    return true;
}

// --- the session -------------------------------------------------------------------------------------

void OnlineTurns::answered(NetState::EvAnswer answer) {
    if (ended_ || over_) return;
    queue_.push(answer);
}

void OnlineTurns::connectionError(NetState::RequestStatus status) {
    Log::print("Connection error: %u", static_cast<unsigned>(status));
    if (status == NetState::STATUS_OK || ended_ || over_) return;
    // A connection being recovered may come back within the allowance; only the end of it ends the game.
    if (NetState::getInstance()->isRecovering()) return;
    end(LOST_TEXT);
}

void OnlineTurns::joinedPlayer(std::string) { Log::print("Online event: joinedPlayer"); }

void OnlineTurns::leftPlayer(std::string user) {
    Log::print("Online event: leftPlayer %s.", user.c_str());
    if (ended_ || over_ || user == localUser_) return;
    leftUser_ = user;
    // Steps sent before leaving (the winning one, say) are still replayed; the game ends when the board
    // waits for one more, or when the turn comes back here.
    if (!replaying_ && queue_.empty()) end(withName(LEFT_TEXT, user));
}

void OnlineTurns::loadedRoomState(const Common::ByteBuffer*, NetState::RequestStatus status) {
    Log::print("Online event loadedRoomState: %u", static_cast<unsigned>(status));
}

void OnlineTurns::savedRoomState(NetState::RequestStatus status) {
    Log::print("Online event savedRoomState: %u", static_cast<unsigned>(status));
}

void OnlineTurns::rejectedMove(std::string text, std::string reason) {
    (void)text;
    desync(reason);
}

void OnlineTurns::passedTurn(std::string user, std::string reason) {
    if (ended_ || over_ || reason == "left") return; // a player who left is told by leftPlayer
    end(user == localUser_ ? std::string(OWN_TIMEOUT_TEXT) : withName(TIMEOUT_TEXT, user));
}

void OnlineTurns::desync(const std::string& why) {
    Log::print("Online: the game cannot go on (%s)", why.c_str());
    end(DESYNC_TEXT);
}

// --- the end -----------------------------------------------------------------------------------------

void OnlineTurns::end(const std::string& text) {
    if (ended_) return;
    ended_ = true;
    endText_ = text;
    stopWaiting();
    replaying_ = false;
    queue_.clear();
    // The room is left at once: the other player is told and no step of this game goes out any more.
    NetState* net = NetState::getInstance();
    net->isReplayingTurn(false);
    net->leaveRoom(false);
    if (freeze_) freeze_();

    endPanel_ = ModalLayer::create(VEIL_COLOR);
    endPanel_->addChild(GameArt::centred("atencion.png"), 0);
    RefPtr<Label> label = Label::create(text, GameArt::FONT_QUIZ, Common::GOHOME_FONT_SIZE, Common::GOHOME_LABEL_SIZE,
                                        TextAlignment::Center, VerticalTextAlignment::Center);
    label->setPositionInPixels(Common::GOHOME_LABEL_COORD);
    GameArt::fitToBox(label.get(), MIN_TEXT_SIZE);
    endPanel_->addChild(label, 1);
    RefPtr<Label> hint = Label::create(BACK_HINT, GameArt::FONT_QUIZ, Common::GOHOME_FONT_SIZE * 0.8f, Size(),
                                       TextAlignment::Center);
    // Where the leave confirmation has its buttons.
    hint->setPositionInPixels({Common::CENTER_COORD_X, Common::BOARD_GOHOME_BUTTON2_COORD.y});
    endPanel_->addChild(hint, 1);
    endPanel_->setTapHandler([this](Touch*) { leaveNow(); });
    endPanel_->setBackHandler([this] {
        leaveNow();
        return true;
    });
    for (int key : {Key::ENTER, Key::SPACE}) endPanel_->bindKey(key, [this] { leaveNow(); });
    endPanel_->runAction(Sequence::create({DelayTime::create(END_SECONDS), CallFunc::create([this] { leaveNow(); })}));
    addChild(endPanel_, 2);
}

void OnlineTurns::leaveNow() {
    if (left_) return;
    left_ = true;
    if (endPanel_) endPanel_->stopAllActions();
    if (leave_) leave_();
}
