#pragma once
// The player's accessibility choices, kept in the settings: larger question text, and the questions
// read aloud in a Spanish voice (Spain's or Latin America's). All are off by default.
#include <string>

namespace AccessOptions {

constexpr const char* LARGE_TEXT_KEY = "LargeText";
constexpr const char* SPEAK_KEY = "SpeakQuestions";
constexpr const char* VOICE_KEY = "SpeechVoice";
constexpr float LARGE_TEXT_SCALE = 1.25f;
constexpr const char* VOICE_SPAIN = "es";
constexpr const char* VOICE_LATIN_AMERICA = "es-419";

bool largeText();
void setLargeText(bool on);
// The factor for question and answer text: LARGE_TEXT_SCALE with large text on, else 1.
float textScale();

bool speakQuestions();
void setSpeakQuestions(bool on);
// "es" or "es-419"; anything else stored reads as "es".
std::string voice();
void setVoice(const std::string& voice);

} // namespace AccessOptions
