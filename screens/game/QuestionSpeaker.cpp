/*
 * Builds the spoken parts of a question and hands them to the shared speech reader, which is
 * polled from update() while reading_ is set.
 */
#include "screens/game/QuestionSpeaker.h"

#include "audio/SpeechReader.h"
#include "foundation/AccessOptions.h"

namespace {
const char* const NUMBERS[] = {"Uno", "Dos", "Tres", "Cuatro"};
} // namespace

std::vector<std::string> QuestionSpeaker::partsFor(const QuizManager::QuizQuestion& q) {
    std::vector<std::string> parts{q.getQuestion()};
    // NUMBERS has four words, so a fifth answer would not be read.
    for (unsigned int i = 0; i < q.getAnswerCount() && i < 4; ++i)
        parts.push_back(std::string(NUMBERS[i]) + ": " + q.getAnswer(i) + ".");
    return parts;
}

void QuestionSpeaker::read(const QuizManager::QuizQuestion& q) {
    if (!AccessOptions::speakQuestions()) return;
    SpeechReader* reader = SpeechReader::shared();
    if (reader->unavailable()) return;
    reader->speak(partsFor(q), AccessOptions::voice());
    reading_ = true;
}

void QuestionSpeaker::stop() {
    // The reader is shared: without a reading of its own this node must not silence it.
    if (!reading_) return;
    reading_ = false;
    SpeechReader::shared()->stop();
}

void QuestionSpeaker::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void QuestionSpeaker::onExit() {
    stop();
    Node::onExit();
}

void QuestionSpeaker::update(float) {
    if (reading_) SpeechReader::shared()->poll();
}
