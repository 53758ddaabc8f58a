/*
 * Shrinks quiz text until it fits its box, testing each candidate size on a layout and setting the
 * font once at the end.
 */
#include "screens/game/QuizText.h"

#include <sstream>
#include <vector>

#include "engine/core/Director.h"
#include "foundation/AccessOptions.h"

namespace QuizText {
namespace {
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}
} // namespace

float sizeFor(float layoutSize) { return layoutSize * AccessOptions::textScale(); }

// Compares word sequences, so spacing and line ends do not matter: "casa" laid out as "ca" and
// "sa" gives two entries against one and fails.
bool wordsWhole(const std::string& text, const TextLayout& layout) {
    std::vector<std::string> laid;
    for (const TextLine& line : layout.lines)
        for (auto& w : words(line.text)) laid.push_back(std::move(w));
    return laid == words(text);
}

void fitWithoutCutting(Label* label, float minimumSize) {
    if (!label) return;
    const Size box = label->getDimensions();
    // Without a positive box height there is no limit to test against.
    if (box.height <= 0) return;
    const float c = Director::getInstance()->getContentScaleFactor();
    const float boxPixels = box.height * c + 0.5f;
    auto fits = [&](const TextLayout& l) {
        return static_cast<float>(l.lines.size()) * static_cast<float>(l.lineHeight) <= boxPixels &&
               wordsWhole(label->getString(), l);
    };
    // The size is found on layouts alone; the text is rendered once, at the size that fits.
    if (fits(label->getLayout())) return;
    float size = label->getFontSize();
    // If nothing fits, the last size tried is still applied.
    while (size > minimumSize) {
        size -= 1;
        if (fits(label->layoutAt(size))) break;
    }
    label->setFontSize(size);
}

} // namespace QuizText
