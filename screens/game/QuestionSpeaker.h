#pragma once
// Reads the question on show aloud when the player has "Leer las preguntas en voz alta" on: the
// question, then its answers numbered, in the chosen Spanish voice. The quiz view stops it when the
// player answers, the clock runs out or the game is paused; leaving the scene stops it too. The answer
// clock does not wait for it.
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "questions/QuizManager.h"

class QuestionSpeaker : public Node {
public:
    static RefPtr<QuestionSpeaker> create() { return RefPtr<QuestionSpeaker>(new QuestionSpeaker()); }

    // Starts reading (the option on only). The question is read at once; nothing is kept of it.
    void read(const QuizManager::QuizQuestion& question);
    void stop();
    bool isReading() const { return reading_; }
    // "¿…?", "Uno: Madrid.", "Dos: …": what is read, part by part.
    static std::vector<std::string> partsFor(const QuizManager::QuizQuestion& question);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    bool reading_ = false;
};
