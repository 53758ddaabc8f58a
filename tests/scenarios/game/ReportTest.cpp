// "¿Pregunta errónea?" under an answer's feedback: R or a click records the question once, as the
// player saw it, and the line says thanks; the computer's answers offer nothing to report.
#include "GameFixture.h"

#include "questions/ReportedQuestions.h"
#include "screens/game/ReportButton.h"

namespace {
// Reads the stored reports again on each call, so the tests compare what was written and not what
// the button remembers.
ReportedQuestions::ReadResult reports() { return ReportedQuestions::read(ReportedQuestions::defaultPath()); }
} // namespace

TEST_F(GameScreenTest, AWrongAnswerIsReportedOnceByTheKeyR) {
    answerPolicy = [](const QuizManager::QuizQuestion& q) { return static_cast<int>((q.getRightAnswer() + 1) % q.getAnswerCount()); };
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    const QuizManager::QuizQuestion* q = quiz()->getQuestion();
    keyDown('r');
    EXPECT_TRUE(reports().missing) << "nothing to report before the answer";
    // The same formula as the policy above, worked out here because the test presses the key
    // itself. With the right answer at 1 of 3, the choice is 2.
    const unsigned int chosen = (q->getRightAnswer() + 1) % q->getAnswerCount();
    // Digit keys count from 1 and answers from 0, so answer 2 is key 3.
    press(GameKey::Digit, static_cast<int>(chosen) + 1);
    ASSERT_NE(quiz()->getReportButton(), nullptr);
    EXPECT_EQ(quiz()->getReportButton()->shownText(), ReportButton::OFFER);
    tick(30);
    keyDown('r');
    keyDown('r', true);
    keyDown('r');
    EXPECT_EQ(quiz()->getReportButton()->shownText(), ReportButton::THANKS);

    ReportedQuestions::ReadResult r = reports();
    // R was pressed three times after the answer and once before it, yet only one report may be
    // stored.
    ASSERT_EQ(r.reports.size(), 1u) << "one report per question";
    EXPECT_EQ(r.skipped, 0);
    const auto& rep = r.reports[0];
    EXPECT_EQ(rep.database, ReportedQuestions::databaseForPriority(q->getQuestionPrio()));
    // The comparison above would also pass if both names were empty, so the name is checked on its
    // own.
    EXPECT_FALSE(rep.database.empty());
    EXPECT_EQ(rep.category, q->getColor());
    EXPECT_EQ(rep.questionId, q->getQuestionId());
    EXPECT_EQ(rep.question, q->getQuestion());
    ASSERT_EQ(rep.answers.size(), q->getAnswerCount());
    for (unsigned int i = 0; i < q->getAnswerCount(); ++i) EXPECT_EQ(rep.answers[i], q->getAnswer(i));
    // Both indexes count from 0: the first is the answer the bank holds to be right, the second
    // the one the player picked.
    EXPECT_EQ(rep.marked, static_cast<int>(q->getRightAnswer()));
    EXPECT_EQ(rep.chosen, static_cast<int>(chosen));
    EXPECT_GT(rep.time, 0);
}

TEST_F(GameScreenTest, ARightAnswerIsReportedByAClickAndATimeOutAsNoAnswer) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    press(GameKey::Digit, static_cast<int>(quiz()->getQuestion()->getRightAnswer()) + 1);
    ASSERT_NE(quiz()->getReportButton(), nullptr);
    tick(10);
    MenuItem* item = quiz()->getReportButton()->items()[0];
    tap(item->convertToWorldSpaceAR(Point(0, 0))); // content scale 1: points are pixels
    EXPECT_TRUE(quiz()->getReportButton()->isReported());
    ASSERT_EQ(reports().reports.size(), 1u);
    // After a right answer the player's choice and the marked answer are the same index.
    EXPECT_EQ(reports().reports[0].chosen, reports().reports[0].marked);

    // The next question of Ana's, left to time out.
    humanActs = false;
    // Waits for a fresh question of Ana's: enabled answer buttons mean she can answer, and the
    // missing report button means the view is no longer the one just reported.
    ASSERT_TRUE(playUntil([&] { return quiz() && quiz()->getQuestion() && quiz()->getAnswersMenu() && quiz()->getAnswersMenu()->isEnabled() && !quiz()->getReportButton(); }));
    // One second more than the 30 second clock, so the time-out has surely come.
    tick(31 * 60);
    ASSERT_EQ(events->count(Common::EVENT_ANSWER_TIMEOUT), 1u);
    keyDown('r');
    ASSERT_EQ(reports().reports.size(), 2u);
    // A time-out has no chosen index, so the report carries a marker in its place. The new report
    // comes after the first, which stays in the file.
    EXPECT_EQ(reports().reports[1].chosen, ReportedQuestions::TIMED_OUT);
}
