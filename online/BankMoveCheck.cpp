/*
 * Looks up the question a received step names in the bank's unread store, then in its read store,
 * and refuses the step with a reason when neither holds it.
 */
#include "online/BankMoveCheck.h"

#include "questions/QuizManager.h"

namespace Online {
namespace {

const QuizManager::QuizQuestion* find(const QuizManager::Store& store, int color, int prio, int id) {
    auto c = store.find(static_cast<Common::Color>(color));
    if (c == store.end()) return nullptr;
    auto p = c->second.find(prio);
    if (p == c->second.end()) return nullptr;
    for (const auto& q : p->second)
        if (q->getQuestionId() == id) return q;
    return nullptr;
}

} // namespace

bool checkStepAgainstBank(const NetState::EvAnswer& step, std::string& why) {
    // A step without a question, such as a bare die throw, has nothing to look up.
    if (step.questionId < 0) return true;
    const QuizManager* bank = QuizManager::getInstance();
    const QuizManager::QuizQuestion* q = find(bank->unreadStore(), step.color, step.questionPrio, step.questionId);
    if (!q) q = find(bank->readStore(), step.color, step.questionPrio, step.questionId);
    if (!q) {
        why = "a question this game has not loaded";
        return false;
    }
    // An unset answer of -1 passes; with four answers, 3 passes and 4 is refused.
    if (step.answer >= static_cast<int>(q->getAnswerCount())) {
        why = "an answer index past the question's answers";
        return false;
    }
    return true;
}

} // namespace Online
