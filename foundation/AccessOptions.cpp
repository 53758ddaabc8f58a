/*
 * Reads and writes the accessibility choices through Settings on each call, with no copy held
 * here, so a change shows at the next read.
 */
#include "foundation/AccessOptions.h"

#include "engine/platform/Settings.h"

namespace AccessOptions {

bool largeText() { return Settings::getInstance()->getBool(LARGE_TEXT_KEY, false); }
void setLargeText(bool on) { Settings::getInstance()->setBool(LARGE_TEXT_KEY, on); }
float textScale() { return largeText() ? LARGE_TEXT_SCALE : 1.0f; }

bool speakQuestions() { return Settings::getInstance()->getBool(SPEAK_KEY, false); }
void setSpeakQuestions(bool on) { Settings::getInstance()->setBool(SPEAK_KEY, on); }

std::string voice() {
    std::string v = Settings::getInstance()->getString(VOICE_KEY, VOICE_SPAIN);
    return v == VOICE_LATIN_AMERICA ? v : VOICE_SPAIN;
}
void setVoice(const std::string& v) {
    // Narrowed before storing as well, so an unknown code such as "fr" is saved as "es".
    Settings::getInstance()->setString(VOICE_KEY, v == VOICE_LATIN_AMERICA ? VOICE_LATIN_AMERICA : VOICE_SPAIN);
}

} // namespace AccessOptions
