#pragma once
// "¿Pregunta errónea?": a small line under an answer's feedback (and the key R) that records the
// question as doubtful in the player's reported-questions file, then reads "Gracias, la revisaremos."
// One report per question shown; nothing leaves the machine.
#include <string>

#include "engine/core/Menu.h"
#include "engine/core/MenuItem.h"
#include "questions/QuizManager.h"

class ReportButton : public Menu {
public:
    static constexpr const char* OFFER = "¿Pregunta errónea?";
    static constexpr const char* THANKS = "Gracias, la revisaremos.";
    static constexpr const char* FAILED = "No se pudo guardar el aviso.";

    // `question` is owned by the bank and outlives the button; `chosen` is the player's answer, or
    // ReportedQuestions::TIMED_OUT. The button places itself under the lowest answer.
    static RefPtr<ReportButton> create(const QuizManager::QuizQuestion* question, int chosen);
    ReportButton(const QuizManager::QuizQuestion* question, int chosen);

    // Appends the report (the first call only) and shows the confirmation. True once it is saved.
    bool report();
    bool isReported() const { return reported_; }
    const std::string& shownText() const;

private:
    const QuizManager::QuizQuestion* question_;
    int chosen_;
    bool reported_ = false;
    bool tried_ = false;
    RefPtr<MenuItemLabel> item_;
};
