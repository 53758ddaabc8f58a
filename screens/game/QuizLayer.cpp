/*
 * Shows the panels of a turn over the board: a question with its 30-second clock, a choice of
 * category or of star, and the feedback pictures. A choice made by click, key or timed action
 * leaves as an event on the bus. The layer does not judge an answer: it waits for the right, wrong
 * or timeout event and then plays the outcome as timed sequences, whose last step reports the
 * feedback done. The flags answered, selectingCategory, choosingLapStar and choosingRobbery say
 * whether a choice is still open, and they change before the event goes out.
 */
#include "screens/game/QuizLayer.h"

#include <algorithm>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/KeyboardFocus.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/core/Touch.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "questions/ReportedQuestions.h"
#include "screens/game/GameArt.h"
#include "screens/game/FocusLook.h"
#include "screens/game/QuizText.h"

namespace {
// The constructor subscribes to this list and detach() unsubscribes from the same one, so the two
// stay in step when an event is added.
constexpr Common::Event OUTCOMES[] = {Common::EVENT_ANSWER_RIGHT, Common::EVENT_ANSWER_WRONG,
                                      Common::EVENT_ANSWER_TIMEOUT};
// One tick is one second: the bar's filling time and the number of clock steps both come from this
// value, so they run out together.
constexpr int CLOCK_TICKS = 30;
constexpr float MIN_TEXT_SIZE = 6;
// An answer's card in the question pictures, in design units (its touch box is taller).
constexpr float ANSWER_CARD_WIDTH = 780;
constexpr float ANSWER_CARD_HEIGHT = 76;
const Color4B NPC_PLATE_COLOR{255, 250, 240, 255};
// Star rows: lower row colours 0, 4, 2, upper row 5, 3, 1; arrows move over this 3 x 2 grid.
constexpr int STAR_GRID[2][3] = {{5, 3, 1}, {0, 4, 2}};
const Color3B WHITE{255, 255, 255};

RefPtr<FiniteTimeAction> call(std::function<void()> fn) { return CallFunc::create(std::move(fn)); }
// An answer's text at the player's size, shrunk until it fits the box whole.
RefPtr<Label> answerLabel(const std::string& text, const Size& box) {
    RefPtr<Label> label = Label::create(text, GameArt::FONT_QUIZ, QuizText::sizeFor(Common::ANSWER_FONT_SIZE), box,
                                        TextAlignment::Center, VerticalTextAlignment::Center);
    QuizText::fitWithoutCutting(label.get(), MIN_TEXT_SIZE);
    return label;
}
RefPtr<FiniteTimeAction> wait(float s) { return DelayTime::create(s); }
} // namespace

RefPtr<QuizLayer> QuizLayer::create() { return RefPtr<QuizLayer>(new QuizLayer()); }

QuizLayer::QuizLayer() {
    for (Common::Event e : OUTCOMES) EventManager::getInstance()->addHandler(e, this);
    // detach() tests this flag, so it may be called early and the destructor's own call then does
    // nothing.
    registered = true;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("stars.plist");
    setTouchMode(0, true);
    // Touches stay off until a panel that wants a human choice turns them on.
    setTouchEnabled(false);
}

QuizLayer::~QuizLayer() {
    // The bus was given a bare pointer to this object, which has to be withdrawn before the object
    // is gone.
    detach();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("stars.plist");
}

void QuizLayer::detach() {
    if (!registered) return;
    for (Common::Event e : OUTCOMES) EventManager::getInstance()->removeHandler(e, this);
    registered = false;
}

void QuizLayer::notify(Common::Event event) { EventManager::getInstance()->notify(event); }

// --- questions ---------------------------------------------------------------------------------------

Point QuizLayer::answerCoord(unsigned int index, unsigned int count) {
    // Questions with two answers have their own coordinates. For the others the index is held to
    // the last of three places: index 3 gives min(3, 2) = 2.
    if (count == 2 && index < 2) return Common::TWO_ANSWER_COORDS[index];
    return Common::ANSWER_COORDS[std::min(index, 2u)];
}

Point QuizLayer::markCoord(unsigned int index, unsigned int count) {
    if (count == 2 && index < 2) return Common::TWO_ANSWER_MARK_COORDS[index];
    return Common::ANSWER_MARK_COORDS[std::min(index, 2u)];
}

Point QuizLayer::npcCoord(unsigned int count) {
    return count == 2 ? Common::TWO_ANSWER_NPC_COORD : Common::NPC_ANSWER_COORD;
}

// Builds the question panel and starts its clock. With npc the panel is only watched: a name plate
// replaces the buttons and the clock gives the answer. The right flag decides whether that answer
// is correct, unless a scripted answer was set before this call. A null question or one without
// answers leaves the layer as it was, which also keeps the % count below from dividing by zero.
void QuizLayer::showQuestion(const QuizManager::QuizQuestion* q, const char* name, bool npc, bool right) {
    if (!q || q->getAnswerCount() == 0) return;
    question = q;
    isNPC = npc;
    answered = false;
    setTouchEnabled(!npc);
    const unsigned int count = q->getAnswerCount();
    // The wrong answer is the one after the right one, wrapping round: with 3 answers and the
    // right one at 2, (2 + 1) % 3 = 0. With a single answer the result is that answer itself.
    npcAnswer = right ? q->getRightAnswer() : (q->getRightAnswer() + 1) % count;
    const bool scripted = scriptedAnswer != NOT_SCRIPTED;
    if (scripted && scriptedAnswer >= 0) npcAnswer = static_cast<unsigned int>(scriptedAnswer) % count;
    // A scripted value below zero means that nobody answers: the clock gets no answer step and the
    // panel waits for the timeout event.
    const bool npcAnswers = npc && !(scripted && scriptedAnswer < 0);
    const int answerTick = scripted ? scriptedTick : NPC_ANSWER_TICK;
    const Common::Color color = q->getColor();

    questionPicture = GameArt::centred(GameArt::questionPicture(color, npc, count));
    addChild(questionPicture, 0);

    timerBar = ProgressBar::create(GameArt::frame(GameArt::barPicture(color)));
    timerBar->setScale(Common::SPRITE_SCALE);
    timerBar->setPositionInPixels(Common::QUESTION_BAR_COORD);
    addChild(timerBar, 1);
    // The bar fills through its own action, apart from the clock sequence below, so stopClock()
    // has to stop both.
    timerBar->runAction(ProgressFromTo::create(static_cast<float>(CLOCK_TICKS), 0, 100));

    // The text stays inside the question's white card, which is lower than the layout's text box.
    const float c = Director::getInstance()->getContentScaleFactor();
    questionLabel = Label::create(q->getQuestion(), GameArt::FONT_QUIZ, QuizText::sizeFor(Common::QUESTION_FONT_SIZE),
                                  Common::QUESTION_TEXT_SIZE, TextAlignment::Center, VerticalTextAlignment::Center);
    questionLabel->setColor(Common::QUESTION_COLOR);
    questionLabel->setPositionInPixels(Common::QUESTION_COORD);
    QuizText::fitWithoutCutting(questionLabel.get(), MIN_TEXT_SIZE);
    addChild(questionLabel, 1);

    if (npc) {
        npcLabel = Label::create(GameArt::upperCase(std::string(name ? name : "") + " RESPONDIENDO"),
                                 GameArt::FONT_QUIZ, Common::ANSWER_FONT_SIZE, Common::QUESTION_SIZE,
                                 TextAlignment::Center, VerticalTextAlignment::Center);
        npcLabel->setColor(Common::QUESTION_COLOR);
        npcLabel->setPositionInPixels(npcCoord(count));
        GameArt::fitToBox(npcLabel.get(), MIN_TEXT_SIZE);
        // A plate under the words, which stand between two answer rows of the picture.
        float plateWidth = 0;
        // The layout measures in pixels; the widest line plus its padding is divided by the
        // content scale to give the plate's size.
        for (const TextLine& line : npcLabel->getLayout().lines) plateWidth = std::max(plateWidth, static_cast<float>(line.width));
        const float pad = 16 * Common::SPRITE_SCALE;
        npcPlate = LayerColor::create(NPC_PLATE_COLOR, (plateWidth + 2 * pad) / c,
                                      (static_cast<float>(npcLabel->getLayout().lineHeight) * npcLabel->getLineCount() + pad) / c);
        npcPlate->setIgnoreAnchorPointForPosition(false);
        npcPlate->setAnchorPoint({0.5f, 0.5f});
        npcPlate->setPositionInPixels(npcCoord(count));
        addChild(npcPlate, 1);
        addChild(npcLabel, 1);
    } else {
        answersMenu = Menu::create();
        answersMenu->setPosition(0, 0);
        // Three cards at most, as many as answerCoord() has places for.
        for (unsigned int i = 0; i < count && i < 3; ++i) {
            // The pressed and focused look zooms the text: it is fitted so that, zoomed, it still
            // stands clear of the card's letter and mark.
            RefPtr<Label> text = answerLabel(q->getAnswer(i), Common::ANSWER_TEXT_SIZE / MenuItemLabel::PRESSED_ZOOM);
            const Size card(ANSWER_CARD_WIDTH * Common::SPRITE_SCALE / c,
                            ANSWER_CARD_HEIGHT * Common::SPRITE_SCALE / c);
            RefPtr<CardTextItem> item =
                CardTextItem::create(text, card, Common::ANSWER_SIZE, [this, i](Node*) { answerCb(i); });
            item->setColor(Common::ANSWER_COLOR);
            item->setPositionInPixels(answerCoord(i, count));
            answersMenu->addChild(item);
            // Keys count from 1 and answers from 0: key 1 gives answer 0.
            answersMenu->bindItemKey('1' + static_cast<int>(i), item.get());
        }
        addChild(answersMenu, 1);
    }

    // The feedback comes within 30 s: its pictures are rasterised meanwhile, off the main thread.
    TextureCache::getInstance()->prefetchInBackground(GameArt::answerPictures(npc));

    // The speaker of an earlier question goes first; its onExit() ends a reading still under way.
    if (speaker) speaker->removeFromParent();
    speaker = QuestionSpeaker::create();
    addChild(speaker, 0);
    speaker->read(*q);

    std::vector<RefPtr<FiniteTimeAction>> steps;
    // Each round waits a second and posts a tick. The computer's answer comes right after the
    // event of its own tick, so listeners have been told of that tick before the answer: with
    // answerTick 4 it follows round i = 3, four seconds in. An answerTick outside 1 to 30 would
    // match no round and give no answer. No step here posts a timeout; EVENT_ANSWER_TIMEOUT
    // reaches handle() from the bus.
    for (int i = 0; i < CLOCK_TICKS; ++i) {
        steps.push_back(wait(1));
        steps.push_back(call([] { EventManager::getInstance()->notify(Common::EVENT_TIMER_TICK); }));
        if (npcAnswers && i == answerTick - 1) steps.push_back(call([this] { notifyAnswerNPC(); }));
    }
    RefPtr<Sequence> clock = Sequence::create(steps);
    // The tag lets stopClock() end this sequence without touching the layer's other actions.
    clock->setTag(TAG_CLOCK);
    runAction(clock);
}

// Callback of the answer cards. A choice is dropped while the game is paused, on a computer's
// question, and once an answer or an outcome has set answered.
void QuizLayer::answerCb(unsigned int index) {
    if (gamePaused || isNPC || !question || answered) return;
    if (!answersMenu || !answersMenu->isEnabled() || index >= question->getAnswerCount()) return;
    notifyAnswer(index);
}

void QuizLayer::notifyAnswer(unsigned int index) {
    // Both fields are set before the event goes out: if the outcome comes back during the notify,
    // showOutcome() already needs chosenAnswer.
    answered = true;
    chosenAnswer = index;
    // No second answer until the feedback is over: the buttons stay off through it, unfocused.
    if (answersMenu) {
        answersMenu->setEnabled(false);
        answersMenu->dropFocus();
    }
    // The payload holds the address of a local, so a handler has to read the value during the call
    // and must not keep the pointer.
    std::map<std::string, const void*> payload = {{"index", &index}};
    EventManager::getInstance()->notify(Common::EVENT_ANSWER_GIVEN, payload);
}

void QuizLayer::notifyAnswerNPC() {
    // showOutcome() sets answered too, so an answer step that runs after an outcome is dropped.
    if (answered) return;
    answered = true;
    unsigned int index = npcAnswer;
    chosenAnswer = index;
    std::map<std::string, const void*> payload = {{"index", &index}};
    EventManager::getInstance()->notify(Common::EVENT_ANSWER_GIVEN, payload);
}

// Ends the ticks and a computer's answer still to come, and leaves the bar where it stands.
void QuizLayer::stopClock() {
    stopActionByTag(TAG_CLOCK);
    if (timerBar) timerBar->stopAllActions();
}

void QuizLayer::handle(Common::Event event, std::map<std::string, const void*>&) {
    if (!question) return; // a star panel or a category choice: not ours
    showOutcome(event);
}

// Plays the outcome in one of three ways, each closed by EVENT_FEEDBACK_DONE: a human's right
// answer after 2 + 1 = 3 s, a human's wrong answer or timeout after 2 + 1 + 3 = 6 s, and a
// computer's question after 6 s. The marks, labels and pictures run on separate actions that start
// together, so a change to one delay has to be carried over to the others.
void QuizLayer::showOutcome(Common::Event event) {
    stopClock();
    if (speaker) speaker->stop(); // answered or out of time
    setTouchEnabled(false);
    answered = true;
    // On a timeout notifyAnswer() has not run, so the buttons are still on until here.
    if (answersMenu) answersMenu->setEnabled(false);
    const bool right = event == Common::EVENT_ANSWER_RIGHT;
    const bool timeout = event == Common::EVENT_ANSWER_TIMEOUT;
    const unsigned int rightIndex = question->getRightAnswer();
    notify(right ? Common::EVENT_SOUND_RIGHT : Common::EVENT_SOUND_WRONG);

    if (!isNPC) {
        if (right) {
            // A right answer leaves nothing to compare, so the question is removed for good and
            // does not come back after the picture.
            if (answersMenu) answersMenu->removeFromParent();
            questionLabel->removeFromParent();
            questionPicture->removeFromParent();
            timerBar->removeFromParent();
            feedbackSprite = GameArt::centred("respuesta_correcta.png");
            addChild(feedbackSprite, 0);
            addReportButton(false);
            feedbackSprite->runAction(Sequence::create(
                {wait(2), FadeOut::create(1), call([this] { notify(Common::EVENT_FEEDBACK_DONE); })}));
            return;
        }
        timerBar->removeFromParent();
        // The question hides for the 3 s the feedback picture takes (2 s shown, 1 s fading) and
        // returns for the last 3 s, when the marks of addMark() appear on its cards.
        for (Node* n : {static_cast<Node*>(answersMenu.get()), static_cast<Node*>(questionLabel.get()),
                        static_cast<Node*>(questionPicture.get())})
            if (n) n->runAction(Sequence::create({Hide::create(), wait(3), Show::create()}));
        feedbackSprite = GameArt::centred(timeout ? "fuera_de_tiempo.png" : "respuesta_incorrecta.png");
        addChild(feedbackSprite, 4);
        addReportButton(timeout);
        feedbackSprite->runAction(Sequence::create(
            {wait(2), FadeOut::create(1), wait(3), call([this] { notify(Common::EVENT_FEEDBACK_DONE); })}));
        addMark(rightIndex, true);
        // After a timeout there is no choice for this question, so only the right card is marked.
        if (!timeout) addMark(chosenAnswer, false);
        return;
    }

    feedbackSprite =
        GameArt::scaled(right ? "respuesta_correcta_computador.png" : "respuesta_incorrecta_computador.png",
                        npcCoord(question->getAnswerCount()));
    addChild(feedbackSprite, 0);
    feedbackSprite->runAction(Sequence::create({wait(2), FadeOut::create(1)}));
    timerBar->removeFromParent();
    if (npcLabel) npcLabel->removeFromParent();
    if (npcPlate) npcPlate->removeFromParent();
    // The second argument of addMarkNPC() is a place on the picture, not an answer index. Place 0
    // takes the chosen answer and place 1 the right one when they differ: if answer 2 was given
    // and answer 0 is right, answer 2 stands in place 0 with the cross and answer 0 in place 1
    // with the tick.
    if (right) {
        addMarkNPC(question->getAnswer(chosenAnswer), 0, true);
    } else if (timeout) {
        // Nothing was chosen: only the right answer is shown.
        addMarkNPC(question->getAnswer(rightIndex), 0, true);
    } else {
        addMarkNPC(question->getAnswer(chosenAnswer), 0, false);
        addMarkNPC(question->getAnswer(rightIndex), 1, true);
    }
    // 5 s shown and 1 s fading end together with the labels of addMarkNPC() (3 + 2 + 1) and with
    // the 6 s wait below.
    for (Node* n : {static_cast<Node*>(questionLabel.get()), static_cast<Node*>(questionPicture.get())})
        n->runAction(Sequence::create({wait(5), FadeOut::create(1)}));
    runAction(Sequence::create({wait(6), call([this] { notify(Common::EVENT_FEEDBACK_DONE); })}));
}

void QuizLayer::addMark(unsigned int index, bool right) {
    // markCoord() would put index 3 on the third card, so an answer without a card of its own gets
    // no mark.
    if (index >= 3) return;
    RefPtr<Sprite> mark = GameArt::scaled(right ? "tilde_verde.png" : "cruz_roja.png",
                                          markCoord(index, question->getAnswerCount()));
    mark->setVisible(false);
    addChild(mark, 0);
    mark->runAction(Sequence::create({wait(3), Show::create(), wait(3)}));
}

// Writes an answer into one of the picture's places with its tick or cross beside it. Both are
// added hidden, appear at 3 s when the feedback picture has faded out, and fade during the sixth
// second.
void QuizLayer::addMarkNPC(const std::string& text, unsigned int index, bool right) {
    if (index >= 3) return;
    RefPtr<Label> label = answerLabel(text, Common::ANSWER_TEXT_SIZE);
    label->setColor(Common::ANSWER_COLOR);
    const unsigned int count = question->getAnswerCount();
    label->setPositionInPixels(answerCoord(index, count));
    RefPtr<Sprite> mark = GameArt::scaled(right ? "tilde_verde.png" : "cruz_roja.png", markCoord(index, count));
    for (Node* n : {static_cast<Node*>(label.get()), static_cast<Node*>(mark.get())}) {
        n->setVisible(false);
        addChild(n, 0);
        n->runAction(Sequence::create({wait(3), Show::create(), wait(2), FadeOut::create(1)}));
    }
}

// --- category panel ----------------------------------------------------------------------------------

void QuizLayer::showSelection() {
    addChild(GameArt::centred("elige_categoria.png"), 0);
    // The picture's six cards are the buttons, in reading order; the focus outline frames a card.
    const float c = Director::getInstance()->getContentScaleFactor();
    categoryMenu = Menu::create();
    categoryMenu->setPosition(0, 0);
    for (const auto& row : STAR_GRID)
        for (int colour : row) {
            // The layout's rectangles are in pixels, hence the division by the content scale for
            // each side.
            const Rect& r = Common::QUESTION_ANY_RECTS[colour];
            const Rect box(r.origin.x / c, r.origin.y / c, r.size.width / c, r.size.height / c);
            RefPtr<CardItem> item = CardItem::create(box, [this, colour](Node*) { chooseCategory(colour); });
            // getFocus() returns this tag for a card, so it has to be the colour.
            item->setTag(colour);
            categoryItems[colour] = item;
            categoryMenu->addChild(item);
            // The digit follows the colour and not the place: the first card in reading order is
            // colour 5 and has key 6.
            categoryMenu->bindItemKey('1' + colour, item.get());
        }
    addChild(categoryMenu, 1, TAG_CATEGORIES);
    setTouchEnabled(true);
    selectingCategory = true;
}

void QuizLayer::chooseCategory(int c) {
    if (!selectingCategory || gamePaused || !Common::isCategory(c)) return;
    // Closed before the event goes out, so a second click or key, even one handled during the
    // notify, finds no choice open.
    selectingCategory = false;
    setTouchEnabled(false);
    if (categoryMenu) {
        categoryMenu->setEnabled(false);
        categoryMenu->dropFocus();
    }
    Common::Color color = static_cast<Common::Color>(c);
    std::map<std::string, const void*> payload = {{"color", &color}};
    EventManager::getInstance()->notify(Common::EVENT_CATEGORY_CHOSEN, payload);
}

// --- stars -------------------------------------------------------------------------------------------

void QuizLayer::showRightPrize(Common::Color color) {
    stopClock();
    setTouchEnabled(false);
    feedbackSprite = GameArt::centred(GameArt::starWonPicture(color));
    addChild(feedbackSprite, 0);
    feedbackSprite->runAction(
        Sequence::create({wait(2), FadeOut::create(0.5f), call([this] { notify(Common::EVENT_FEEDBACK_DONE); })}));
}

void QuizLayer::showPrize(Common::Color color, bool notifyShown) {
    stopAllActions();
    setTouchEnabled(false);
    feedbackSprite = GameArt::centred(GameArt::starWonPicture(color));
    addChild(feedbackSprite, 0);
    std::vector<RefPtr<FiniteTimeAction>> steps = {wait(2), FadeOut::create(0.5f)};
    // A caller that passes false gets no signal when the picture is over.
    if (notifyShown) steps.push_back(call([this] { notify(Common::EVENT_LAP_PRIZE_SHOWN); }));
    feedbackSprite->runAction(Sequence::create(steps));
}

// Picks the lowest colour that is both offered and preferred, or the lowest offered when the two
// masks share none. With stars 2, 3 and 5 offered (mask 44) and 3 and 5 preferred (mask 40), 44 &
// 40 = 40 gives colour 3; with only colour 1 preferred (mask 2) the overlap is 0 and colour 2 is
// taken. An empty offer falls through to COLOR_GREEN.
Common::Color QuizLayer::selectColorNPC(unsigned int colors, unsigned int preferred) {
    const unsigned int want = colors & preferred;
    const unsigned int from = want ? want : colors;
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c)
        if (from & (1u << c)) return static_cast<Common::Color>(c);
    return Common::COLOR_GREEN;
}

// Lays out all six stars whatever the mask: bit c of colors offers star c, and live says whether a
// human may choose. The mask is kept in offeredStars for starOffered(), which the clicks and the
// keys both go through.
void QuizLayer::buildStars(unsigned int colors, bool live) {
    offeredStars = colors;
    RefPtr<Menu> rows[2] = {Menu::create(), Menu::create()};
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
        const Common::Color color = static_cast<Common::Color>(c);
        RefPtr<MenuItemSprite> item = MenuItemSprite::create(GameArt::frame(GameArt::starButtonFrame(color, "")),
                                                             GameArt::frame(GameArt::starButtonFrame(color, "_glow")),
                                                             GameArt::frame(GameArt::starButtonFrame(color, "_off")),
                                                             [this](Node* sender) { starSelectCb(sender); });
        item->setScale(Common::SPRITE_SCALE);
        item->setPositionInPixels(Common::STARS_SELECT_COORD[c]);
        // starSelectCb() and getFocus() read the colour back from this tag.
        item->setTag(c);
        item->setFocusOutlineAlways(true); // the glow is close to the star: the outline shows the focus
        if (!(colors & (1u << c))) {
            item->setOpacity(90);
            item->setEnabled(false);
        }
        starItems[c] = item;
        // rows[0] is the lower row, whose colours are those of STAR_GRID[1]: the two count their
        // rows in opposite directions.
        const bool lower = c == 0 || c == 4 || c == 2;
        rows[lower ? 0 : 1]->addChild(item);
        // A computer's (or a replayed) panel binds no keys: only the human on turn chooses.
        if (live) rows[lower ? 0 : 1]->bindItemKey('1' + c, item.get());
    }
    for (int r = 0; r < 2; ++r) {
        rows[r]->setPosition(0, 0);
        // A computer's (or a replayed) panel is only shown: its stars take no clicks.
        rows[r]->setEnabled(live);
        addChild(rows[r], 1, r == 0 ? TAG_STARS_LOW : TAG_STARS_HIGH);
    }
}

// For a computer or a replayed step no panel is built: the lowest offered colour goes out 0.2 s
// later, after this call has returned. A replay steers the choice by offering a mask with a single
// colour. For a human the panel opens and starSelectCb() takes the choice.
void QuizLayer::showSelectPrize(bool npc, unsigned int colors) {
    isNPC = npc;
    if (npc) {
        const Common::Color c = selectColorNPC(colors, 0);
        runAction(Sequence::create({wait(0.2f), call([this, c] { selectPrizeCb(c); })}));
        return;
    }
    starPanel = GameArt::centred("cruzaste_la_meta.png");
    addChild(starPanel, 0);
    buildStars(colors, true);
    choosingLapStar = true;
    setTouchEnabled(true);
}

// Unlike the lap star, this panel is also shown for a computer, with its rows disabled, for 2 s
// before the choice goes out. missingColors is the preference handed to selectColorNPC() and plays
// no part when a human chooses.
void QuizLayer::showStealPrize(bool npc, unsigned int colors, unsigned int missingColors) {
    isNPC = npc;
    starPanel = GameArt::centred("roba_estrella.png");
    addChild(starPanel, 0, TAG_STAR_PANEL);
    buildStars(colors, !npc);
    if (npc) {
        const Common::Color c = selectColorNPC(colors, missingColors);
        runAction(Sequence::create({wait(2), call([this, c] { stealPrizeCb(c); })}));
        return;
    }
    choosingRobbery = true;
    setTouchEnabled(true);
}

// The range test has to come first: getFocus() gives -1 when nothing is focused, and neither the
// shift nor the array index may be tried with that.
bool QuizLayer::starOffered(int c) const {
    return Common::isCategory(c) && (offeredStars & (1u << c)) && starItems[c] && starItems[c]->isEnabled();
}

// Callback of the stars in both panels. The flag that is set tells which choice is open and so
// which event goes out; it is cleared before the notify, so a second click posts nothing.
void QuizLayer::starSelectCb(Node* sender) {
    if (gamePaused || !sender || (!choosingLapStar && !choosingRobbery)) return;
    const int c = sender->getTag();
    if (!starOffered(c)) return;
    Common::Color color = static_cast<Common::Color>(c);
    std::map<std::string, const void*> payload = {{"color", &color}};
    if (choosingLapStar) {
        choosingLapStar = false;
        setTouchEnabled(false);
        // The star-won picture comes next on this layer: hide the panel and the stars only.
        if (starPanel) starPanel->setVisible(false);
        for (int tag : {TAG_STARS_LOW, TAG_STARS_HIGH})
            if (Node* row = getChildByTag(tag)) row->setVisible(false);
        EventManager::getInstance()->notify(Common::EVENT_LAP_PRIZE_CHOSEN, payload);
    } else {
        // The robbery panel stays in view after the choice; its rows just stop taking input.
        choosingRobbery = false;
        setTouchEnabled(false);
        for (int tag : {TAG_STARS_LOW, TAG_STARS_HIGH})
            if (auto* row = dynamic_cast<Menu*>(getChildByTag(tag))) row->setEnabled(false);
        EventManager::getInstance()->notify(Common::EVENT_ROBBERY_CHOSEN, payload);
    }
}

// The timed choice from showSelectPrize() ends here. It tests no flag, since a computer's choice
// does not set one.
void QuizLayer::selectPrizeCb(Common::Color color) {
    std::map<std::string, const void*> payload = {{"color", &color}};
    EventManager::getInstance()->notify(Common::EVENT_LAP_PRIZE_CHOSEN, payload);
}

void QuizLayer::stealPrizeCb(Common::Color color) {
    std::map<std::string, const void*> payload = {{"color", &color}};
    EventManager::getInstance()->notify(Common::EVENT_ROBBERY_CHOSEN, payload);
}

// --- pause and keys ----------------------------------------------------------------------------------

void QuizLayer::pausedLook(bool paused) {
    if (paused && speaker) speaker->stop(); // not resumed: the player has read it by now
    // The colour tints the picture, so white gives it back its own colours.
    const Color3B c = paused ? Common::SHADOW_COLOR : WHITE;
    for (Node* n : {static_cast<Node*>(feedbackSprite.get()), static_cast<Node*>(questionPicture.get()),
                    static_cast<Node*>(starPanel.get())})
        if (n) n->setColor(c);
    for (auto& star : starItems)
        if (star) star->setColor(c);
    // The focus stays where it was but shows only on the panel on top.
    if (paused) {
        // Only the look is taken away. The row goes on holding the focus, which the test on
        // closing the pause depends on.
        focusUnderPause = focusedItem();
        if (focusUnderPause) focusUnderPause->setFocused(false);
    } else if (focusUnderPause) {
        auto* row = dynamic_cast<Menu*>(focusUnderPause->getParent());
        // If the focus has moved or been dropped in the meantime, the remembered item is not lit
        // again.
        if (row && row->hasFocus() && row->getFocusedItem() == focusUnderPause.get()) focusUnderPause->setFocused(true);
        focusUnderPause = nullptr;
    }
}

// Returns the item of the first row that holds the focus, or null. A row that was not built is a
// null pointer here and is passed over.
MenuItem* QuizLayer::focusedItem() const {
    for (Menu* row : {answersMenu.get(), categoryMenu.get(), dynamic_cast<Menu*>(getChildByTag(TAG_STARS_LOW)),
                      dynamic_cast<Menu*>(getChildByTag(TAG_STARS_HIGH))})
        if (row && row->hasFocus()) return row->getFocusedItem();
    return nullptr;
}

// Gives the same number that focusOn() takes: an answer's position, or the colour of a card or
// star, with -1 for no focus. Answer items are given no tag, so their position is looked up in the
// menu.
int QuizLayer::getFocus() const {
    MenuItem* item = focusedItem();
    if (!item) return -1;
    if (answersMenu && item->getParent() == answersMenu.get()) {
        const std::vector<MenuItem*> items = answersMenu->items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item) return static_cast<int>(i);
        return -1;
    }
    return item->getTag();
}

// Answer index, or star or category colour, through the engine's focus (its look and its Enter).
void QuizLayer::focusOn(int index) {
    MenuItem* item = nullptr;
    // Only a panel whose choice is still open takes the focus; an index it does not offer leaves
    // the focus where it was.
    if (answersMenu && answersMenu->isEnabled() && !answered) {
        const std::vector<MenuItem*> items = answersMenu->items();
        if (index >= 0 && index < static_cast<int>(items.size())) item = items[static_cast<size_t>(index)];
    } else if (selectingCategory && Common::isCategory(index)) {
        item = categoryItems[index].get();
    } else if ((choosingLapStar || choosingRobbery) && starOffered(index)) {
        item = starItems[index].get();
    }
    if (item) KeyboardFocus::focus(item);
}

void QuizLayer::addReportButton(bool timeout) {
    // chosenAnswer may hold the choice of an earlier question after a timeout, so TIMED_OUT is
    // passed in its place.
    reportButton = ReportButton::create(question, timeout ? ReportedQuestions::TIMED_OUT : static_cast<int>(chosenAnswer));
    // Drawn at 5 to stand above the wrong-answer and timeout pictures, which are added at 4.
    addChild(reportButton, 5);
}

namespace {
enum class Step { None, Forward, Back, Left, Right, Up, Down, Press };

Step stepOf(const KeyEvent& e) {
    switch (e.key) {
    case Key::TAB: return e.has(KEYMOD_SHIFT) ? Step::Back : Step::Forward;
    case Key::LEFT: return Step::Left;
    case Key::RIGHT: return Step::Right;
    case Key::UP: return Step::Up;
    case Key::DOWN: return Step::Down;
    case Key::ENTER:
    case Key::SPACE: return e.repeat ? Step::None : Step::Press; // held: pressed once
    default: return Step::None;
    }
}

bool isPanelKey(const KeyEvent& e) {
    // Enter and Space are named again because a held one maps to Step::None and yet must be kept
    // by the panel. The digits are claimed as well, even those with no item bound to them.
    return stepOf(e) != Step::None || e.key == Key::ENTER || e.key == Key::SPACE || (e.key >= '0' && e.key <= '9');
}
} // namespace

// Moves along the answers in a ring: with 3 answers, Up from 0 gives (0 + 3 - 1) % 3 = 2. Without
// a focus the first key takes the first answer, or the last when going back. showQuestion()
// refuses a question without answers, so count is at least 1. Left and Right change nothing but
// are still claimed.
bool QuizLayer::walkAnswers(const KeyEvent& event) {
    const int count = static_cast<int>(answersMenu->items().size());
    const int at = getFocus();
    switch (stepOf(event)) {
    case Step::Forward:
    case Step::Down: focusOn(at < 0 ? 0 : (at + 1) % count); break;
    case Step::Back:
    case Step::Up: focusOn(at < 0 ? count - 1 : (at + count - 1) % count); break;
    case Step::Press:
        if (at >= 0) answersMenu->activateItem(answersMenu->items()[static_cast<size_t>(at)]);
        break;
    default: break;
    }
    return true;
}

bool QuizLayer::walkCategories(const KeyEvent& event) {
    // The category picture has the same 3 x 2 grid as the star panels.
    const int focus = getFocus();
    int row = 1, col = 0;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            if (STAR_GRID[r][k] == focus) row = r, col = k;
    const Step step = stepOf(event);
    switch (step) {
    case Step::Forward:
    case Step::Back: {
        // Reading order over both rows.
        const bool next = step == Step::Forward;
        // Position 0 to 5 in reading order, where adding 5 is one step back. From colour 1 (row 0,
        // column 2) Tab gives 2 + 1 = 3, which is row 1, column 0, colour 0. Without a focus,
        // forward starts from 5 so that 5 + 1 = 6 wraps to the first card, and back gives 0 + 5,
        // the last one.
        const int at = (focus < 0 ? (next ? 5 : 0) : row * 3 + col) + (next ? 1 : 5);
        focusOn(STAR_GRID[at % 6 / 3][at % 3]);
        return true;
    }
    case Step::Press:
        if (focus >= 0) categoryMenu->activateItem(categoryItems[focus].get());
        return true;
    // Left and Right wrap within their row, unlike Tab, which runs on into the other one.
    case Step::Left: col = (col + 2) % 3; break;
    case Step::Right: col = (col + 1) % 3; break;
    case Step::Up:
    // With two rows, Up and Down are the same move.
    case Step::Down: row = 1 - row; break;
    default: return true;
    }
    // Without a focus the first arrow, whichever it is, lands on the lower left card, colour 0.
    focusOn(focus < 0 ? STAR_GRID[1][0] : STAR_GRID[row][col]);
    return true;
}

bool QuizLayer::walkStars(const KeyEvent& event) {
    const int focus = getFocus();
    const Step step = stepOf(event);
    if (step == Step::Press) {
        // Without a focus this is starOffered(-1), which is false, so the press does nothing.
        if (starOffered(focus)) {
            auto* row = dynamic_cast<Menu*>(starItems[focus]->getParent());
            if (row) row->activateItem(starItems[focus].get());
        }
        return true;
    }
    if (step == Step::None) return true;
    // Walk the grid in reading order, skipping stars that are not offered (Tab as → and ←).
    int order[6], n = 0;
    for (auto& r : STAR_GRID)
        for (int c : r) order[n++] = c;
    int at = 0;
    for (int i = 0; i < 6; ++i)
        if (order[i] == focus) at = i;
    const bool back = step == Step::Left || step == Step::Back, ahead = step == Step::Right || step == Step::Forward;
    // The six stars form a ring in reading order: 5 steps forward is one back, and 3 is the other
    // row of the same column. From colour 5 (index 0) Down tries index 3, colour 0; if that is not
    // offered, (3 + 3) % 6 = 0 comes back to the star it left, so the focus stays.
    const int stepBy = back ? 5 : ahead ? 1 : 3;
    for (int tries = 0; tries < 6; ++tries) {
        // Without a focus the first try tests index 0 itself before stepping on.
        at = focus < 0 && tries == 0 ? 0 : (at + stepBy) % 6;
        if (starOffered(order[at])) {
            focusOn(order[at]);
            break;
        }
    }
    return true;
}

// Sends a key to the panel whose choice is open. Keys with Ctrl or Alt, keys during the pause and
// keys no panel uses are declined with false; a computer's question has no open choice, so its
// keys fall through to the last line.
bool QuizLayer::onKeyPressed(const KeyEvent& event) {
    if ((event.modifiers & (KEYMOD_CTRL | KEYMOD_ALT)) != 0) return false;
    if (gamePaused || !isPanelKey(event)) return false;
    if (answersMenu && answersMenu->isEnabled() && !answered) return walkAnswers(event);
    if (selectingCategory) return walkCategories(event);
    if (choosingLapStar || choosingRobbery) return walkStars(event);
    // A feedback or star picture: the panel is up but takes no keys (they must not reach the board).
    return true;
}
