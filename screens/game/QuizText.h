#pragma once
// Question and answer text at the player's size (larger with "Texto grande"), shrunk where it must be
// to fit its box whole: never cut at the bottom, never a word broken across lines.
#include <string>

#include "engine/core/Label.h"

namespace QuizText {

// The font size for a layout size: larger by AccessOptions::textScale() with large text on.
float sizeFor(float layoutSize);
// Shrinks a boxed label's font, a point at a time down to minimumSize, until its lines fit the box
// height and every word stands whole on one line.
void fitWithoutCutting(Label* label, float minimumSize);
// True when every word of the text is whole on a line of the layout (none broken between characters).
bool wordsWhole(const std::string& text, const TextLayout& layout);

} // namespace QuizText
