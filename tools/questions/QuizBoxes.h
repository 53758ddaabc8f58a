#pragma once
// The quiz view's question box and answer box for one window, measured with SDL_ttf in the font the
// quiz view uses, so that the checker sees the same line breaks as the player.
#include <memory>
#include <string>

#include "tools/questions/TextFit.h"

class SdlTextRasterizer;

class QuizBoxes {
public:
    static constexpr const char* FONT = "FranklinGothicDemi.ttf";
    // The design window: every screen is laid out for it.
    static constexpr float DESIGN_WIDTH = 960.0f;
    static constexpr float DESIGN_HEIGHT = 640.0f;

    QuizBoxes();
    ~QuizBoxes();
    QuizBoxes(const QuizBoxes&) = delete;
    QuizBoxes& operator=(const QuizBoxes&) = delete;

    // Computes the layout for a window of width x height pixels (content scale 1) and checks that the
    // quiz font is mapped (fonts.json of the package) and installed: measuring with a fallback font
    // would judge the wrong text widths. On failure error says why.
    bool open(float width, float height, std::string& error);

    const TextFit& question() const { return *question_; }
    const TextFit& answer() const { return *answer_; }
    const std::string& fontFile() const { return fontFile_; }

private:
    std::unique_ptr<SdlTextRasterizer> rasterizer_;
    std::unique_ptr<TextFit> question_;
    std::unique_ptr<TextFit> answer_;
    std::string fontFile_;
};
