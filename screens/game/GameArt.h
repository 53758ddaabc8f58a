#pragma once
// The game screen's picture names by category colour, its fonts and texts, and small makers for
// pictures scaled to the layout. Colours outside 0-5 fall back to colour 0 so that no name is empty.
#include <string>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "foundation/Common.h"

namespace GameArt {

constexpr const char* FONT_NAMES = "DINBlack.ttf";
constexpr const char* FONT_PLAYER = "HelveticaNeue-BoldCond.ttf";
constexpr const char* FONT_QUIZ = "FranklinGothicDemi.ttf";

// "verde", "amarilla", "azul", "fucsia", "marron", "naranja".
const char* colorWord(Common::Color color);
std::string pinFrame(Common::Color color);      // "clavija_verde.png"
std::string starFrame(Common::Color color);     // "ficha_verde.png"
// A two-answer question has its own picture, with two cards where three would stand.
std::string questionPicture(Common::Color color, bool computer, unsigned int answers = 3);
std::string barPicture(Common::Color color);
std::string starWonPicture(Common::Color color);
// Star buttons of the star panels: normal, glowing (pressed) and unavailable.
std::string starButtonFrame(Common::Color color, const char* suffix);

// Pictures for a prefetch ahead of the moment that shows them (rasterised off the main thread, so
// their first showing costs the frame no rasterising): when the screen is built, the start panel's
// prompt and lights and the clock bars; while a question is up, its answer's feedback.
std::vector<std::string> laterPictures(bool startPanel);
std::vector<std::string> answerPictures(bool computer);
// What a question on a square of that colour shows first: its card and clock bar, or (the grey
// square) the category panel.
std::vector<std::string> questionPictures(Common::Color squareColor, bool computer);

// A standalone picture or a sheet frame (both resolve by name), not yet scaled.
RefPtr<Sprite> frame(const std::string& name);
// A picture scaled by the sprite scale at a pixel position.
RefPtr<Sprite> scaled(const std::string& name, const Point& pixels);
// The same at the window centre.
RefPtr<Sprite> centred(const std::string& name);

// Upper case of Spanish text, accents and ñ included; other bytes are kept.
std::string upperCase(const std::string& utf8);

// Shrinks an unboxed label's font until the text is at most maxPixels wide.
void fitToWidth(Label* label, float maxPixels, float minimumSize);
// Shrinks a boxed label's font until its text fits the box height (a question never gets cut).
void fitToBox(Label* label, float minimumSize);

} // namespace GameArt
