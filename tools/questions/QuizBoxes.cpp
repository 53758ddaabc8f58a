/*
 * Builds two text measurers, for question and answer, over one shared rasterizer and font. open()
 * checks the font mapping, font file, layout and rasterizer in turn and stops at the first
 * failure. The accessors dereference the measurers, so call them only after open() has returned
 * true.
 */
#include "tools/questions/QuizBoxes.h"

#include <algorithm>

#include "engine/art/FontMap.h"
#include "engine/sdl/SdlTextRasterizer.h"
#include "foundation/Layout.h"

QuizBoxes::QuizBoxes() = default;
QuizBoxes::~QuizBoxes() = default;

bool QuizBoxes::open(float width, float height, std::string& error) {
    question_.reset();
    answer_.reset();
    FontMap& fonts = FontMap::getInstance();
    const auto names = fonts.names();
    if (std::find(names.begin(), names.end(), FONT) == names.end()) {
        error = std::string("the font ") + FONT + " is not mapped in fonts.json";
        return false;
    }
    const FontMap::Face face = fonts.faceFor(FONT);
    fontFile_ = FontMap::findFile(face);
    if (fontFile_.empty()) {
        error = std::string("the font ") + FONT + " (" + face.family + " " + face.style + ") is not installed";
        return false;
    }
    if (!Common::init(width, height, 1.0f)) {
        error = "the window size has no area";
        return false;
    }
    // Kept across calls, because both measurers hold a reference to it.
    if (!rasterizer_) rasterizer_ = std::make_unique<SdlTextRasterizer>();
    if (!rasterizer_->ok()) {
        error = "SDL_ttf did not start";
        return false;
    }
    // Built after Common::init, which has to accept the window before these sizes are used.
    question_ = std::make_unique<TextFit>(*rasterizer_, FONT, Common::QUESTION_FONT_SIZE, Common::QUESTION_SIZE);
    answer_ = std::make_unique<TextFit>(*rasterizer_, FONT, Common::ANSWER_FONT_SIZE, Common::ANSWER_SIZE);
    return true;
}
