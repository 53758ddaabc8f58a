#pragma once
// The panel over the dimmed board whenever the player on turn must do something but roll: a question
// with its 30-second clock, the category panel, a lap-star or robbery panel, or a star won. It turns
// clicks and keys into the engine's requests, beats the one-second clock, stages the computer's
// answer and choices, and shows the outcome before telling the engine to go on. The game scene owns
// one at a time and detaches it before it removes it. Its keys are its own: the answers, the stars
// and the category cards are button rows with the engine's focus, 1/2/3 and 1–6 are bound to their
// buttons, and the panel walks its own grid; while it is up no key reaches the board.
#include <string>

#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/ProgressBar.h"
#include "foundation/EventManager.h"
#include "questions/QuizManager.h"
#include "screens/game/Pausable.h"
#include "screens/game/QuestionSpeaker.h"
#include "screens/game/ReportButton.h"

class QuizLayer : public Layer, public EventManager::EventHandlerIF, public Pausable {
public:
    // Tags of the robbery panel's children (the scene hides them when the star is taken).
    static constexpr int TAG_STAR_PANEL = 1;
    static constexpr int TAG_STARS_LOW = 2;
    static constexpr int TAG_STARS_HIGH = 3;
    static constexpr int TAG_CLOCK = 100;
    static constexpr int TAG_CATEGORIES = 4;
    // The computer answers after this many ticks.
    static constexpr int NPC_ANSWER_TICK = 4;

    static RefPtr<QuizLayer> create();
    QuizLayer();
    ~QuizLayer() override;
    // Removes the bus registrations; the scene calls it before dropping the view.
    void detach();

    // The question is owned by the bank and outlives the view. `right`: the computer will answer right.
    void showQuestion(const QuizManager::QuizQuestion* question, const char* name, bool isNPC, bool right);
    // Before showQuestion: the computer stand-in gives this answer after this tick instead of its own
    // draw (a replayed remote player's answer; -1: none, the clock runs out).
    void scriptAnswer(int index, int afterTick) {
        scriptedAnswer = index;
        scriptedTick = afterTick;
    }
    void showSelection();
    void showRightPrize(Common::Color color);
    void showPrize(Common::Color color, bool notify);
    void showSelectPrize(bool isNPC, unsigned int colors);
    void showStealPrize(bool isNPC, unsigned int colors, unsigned int missingColors);
    // Pixel places of answer `index` (from the top) of a question with `count` answers, of its mark,
    // and of the computer's line: a two-answer question has its own pair of cards.
    static Point answerCoord(unsigned int index, unsigned int count);
    static Point markCoord(unsigned int index, unsigned int count);
    static Point npcCoord(unsigned int count);
    // The computer's star: the lowest preferred colour offered, else the lowest offered.
    static Common::Color selectColorNPC(unsigned int colors, unsigned int preferred);

    void answerOneCb(Node*) { answerCb(0); }
    void answerTwoCb(Node*) { answerCb(1); }
    void answerThreeCb(Node*) { answerCb(2); }
    void starSelectCb(Node* sender);
    void selectPrizeCb(Common::Color color);
    void stealPrizeCb(Common::Color color);

    // The panel's walks: ↑/↓ and Tab over the answers (wrapping), the arrows and Tab over the 3 x 2
    // grid of the stars (offered ones only) and of the categories; Enter or Space press the focused
    // button. It takes every other key of a click too, so none reaches the board under it.
    bool onKeyPressed(const KeyEvent& event) override;

    void handle(Common::Event event, std::map<std::string, const void*>& payload) override;
    bool onTouchBegan(Touch* touch) override { return true; }
    void pausedLook(bool paused) override;

    // State, for the scene and the tests.
    bool isChoosingLapStar() const { return choosingLapStar; }
    bool isChoosingRobbery() const { return choosingRobbery; }
    bool isSelectingCategory() const { return selectingCategory; }
    Menu* getAnswersMenu() const { return answersMenu.get(); }
    Menu* getCategoryMenu() const { return categoryMenu.get(); }
    MenuItem* getStarItem(Common::Color c) const { return Common::isCategory(c) ? starItems[c].get() : nullptr; }
    MenuItem* getCategoryItem(Common::Color c) const {
        return Common::isCategory(c) ? categoryItems[c].get() : nullptr;
    }
    const QuizManager::QuizQuestion* getQuestion() const { return question; }
    // The keyboard's place: the focused answer's index, or the focused star's or category's colour;
    // -1 when nothing is focused.
    int getFocus() const;
    ReportButton* getReportButton() const { return reportButton.get(); }
    QuestionSpeaker* getSpeaker() const { return speaker.get(); }

private:
    void answerCb(unsigned int index);
    void notifyAnswer(unsigned int index);
    void notifyAnswerNPC();
    void notify(Common::Event event);
    void stopClock();
    void showOutcome(Common::Event event);
    void addMark(unsigned int index, bool right);
    void addReportButton(bool timeout);
    void addMarkNPC(const std::string& text, unsigned int index, bool right);
    void buildStars(unsigned int colors, bool live);
    void chooseCategory(int color);
    void focusOn(int index);
    MenuItem* focusedItem() const;
    bool walkAnswers(const KeyEvent& event);
    bool walkCategories(const KeyEvent& event);
    bool walkStars(const KeyEvent& event);
    bool starOffered(int color) const;

    const QuizManager::QuizQuestion* question = nullptr;
    bool isNPC = false;
    unsigned int npcAnswer = 0;
    unsigned int chosenAnswer = 0;
    RefPtr<Menu> answersMenu;
    RefPtr<ProgressBar> timerBar;
    RefPtr<Label> questionLabel;
    RefPtr<Sprite> questionPicture;
    RefPtr<Label> npcLabel;
    RefPtr<LayerColor> npcPlate;
    RefPtr<Sprite> feedbackSprite;
    RefPtr<QuestionSpeaker> speaker;   // reads the question aloud when the player wants it
    RefPtr<ReportButton> reportButton; // under the player's feedback: "¿Pregunta errónea?"
    RefPtr<Sprite> starPanel;
    RefPtr<MenuItem> starItems[Common::CATEGORY_COUNT];
    RefPtr<Menu> categoryMenu;
    RefPtr<MenuItem> categoryItems[Common::CATEGORY_COUNT];
    RefPtr<MenuItem> focusUnderPause; // the focused button while the pause menu hides its look
    unsigned int offeredStars = 0;
    bool selectingCategory = false;
    bool choosingLapStar = false;
    bool choosingRobbery = false;
    int scriptedAnswer = NOT_SCRIPTED;
    int scriptedTick = NPC_ANSWER_TICK;
    static constexpr int NOT_SCRIPTED = -2;
    bool answered = false; // an answer was posted: a second one in the same frame is dropped
    bool registered = false;
};
