/*
 * Offers a one-line menu item, and on a click or the R key copies the question on show into a
 * report and appends it to a file. Both paths end in report(), whose tried_ flag lets one attempt
 * through; the outcome is kept in reported_ and shown by swapping the item's text.
 */
#include "screens/game/ReportButton.h"

#include <ctime>

#include "engine/platform/Log.h"
#include "foundation/Layout.h"
#include "questions/ReportedQuestions.h"
#include "screens/game/GameArt.h"

namespace {
const Color3B INK{74, 46, 28}; // the card's edge colour
constexpr float SIZE_OF_ANSWER_TEXT = 0.62f;
} // namespace

RefPtr<ReportButton> ReportButton::create(const QuizManager::QuizQuestion* question, int chosen) {
    return RefPtr<ReportButton>(new ReportButton(question, chosen));
}

ReportButton::ReportButton(const QuizManager::QuizQuestion* question, int chosen) : question_(question), chosen_(chosen) {
    setPosition(0, 0);
    RefPtr<Label> text = Label::create(OFFER, GameArt::FONT_QUIZ, Common::ANSWER_FONT_SIZE * SIZE_OF_ANSWER_TEXT);
    item_ = MenuItemLabel::create(text, [this](Node*) { report(); });
    item_->setColor(INK);
    // The disabled colour matches the normal one, so the line keeps its look when report()
    // disables the item.
    item_->setDisabledColor(INK);
    // Below the lowest answer's box, as far below it as the answers are apart, less a little.
    const Point low = Common::ANSWER_COORDS[2];
    const float step = Common::ANSWER_COORDS[1].y - Common::ANSWER_COORDS[2].y;
    // With answers 100 apart and the lowest at y 200, the line lands at y 140.
    item_->setPositionInPixels(Point(low.x, low.y - 0.6f * step));
    addChild(item_);
    bindKey('r', [this] { report(); }); // R as the click, while the button is on screen
}

const std::string& ReportButton::shownText() const { return item_->getLabel()->getString(); }

bool ReportButton::report() {
    // A repeat call returns the first outcome, so a failed save is not retried; without a question
    // nothing is marked as tried.
    if (tried_ || !question_) return reported_;
    tried_ = true;
    ReportedQuestions::Report r;
    r.database = ReportedQuestions::databaseForPriority(question_->getQuestionPrio());
    if (r.database.empty()) r.database = "(unknown)";
    r.category = question_->getColor();
    r.questionId = question_->getQuestionId();
    r.question = question_->getQuestion();
    for (unsigned int i = 0; i < question_->getAnswerCount(); ++i) r.answers.push_back(question_->getAnswer(i));
    r.marked = static_cast<int>(question_->getRightAnswer());
    r.chosen = chosen_;
    r.time = static_cast<long long>(std::time(nullptr));
    reported_ = ReportedQuestions::append(ReportedQuestions::defaultPath(), r);
    if (reported_) Log::print("Question %s/%d/%d reported as doubtful", r.database.c_str(), r.category, r.questionId);
    item_->setString(reported_ ? THANKS : FAILED);
    item_->setEnabled(false);
    return reported_;
}
