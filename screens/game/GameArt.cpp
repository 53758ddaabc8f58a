/*
 * Turns game values into picture names, names into sprites, and shrinks text to fit its space. The
 * name builders take their words from two tables indexed by colour. frame() then decides from the
 * name alone whether a picture is a file or a sheet frame, and scaled() and centred() build on it.
 * The text fits change only the font size, and leave a label alone when it already fits.
 */
#include "screens/game/GameArt.h"

#include "engine/core/Director.h"
#include "foundation/Layout.h"

namespace GameArt {
namespace {
// The order of both tables must follow the values of Common::Color, because index() uses the
// colour itself as the position.
constexpr const char* COLOR_WORDS[] = {"verde", "amarilla", "azul", "fucsia", "marron", "naranja"};
constexpr const char* STAR_WORDS[] = {"deportes", "naturaleza", "geografia", "espectaculos", "artes", "cambalache"};
// A colour that is no category falls back to entry 0, "verde" or "deportes", which keeps the
// lookup inside the tables.
int index(Common::Color c) { return Common::isCategory(c) ? static_cast<int>(c) : 0; }
} // namespace

const char* colorWord(Common::Color color) { return COLOR_WORDS[index(color)]; }
std::string pinFrame(Common::Color color) { return std::string("clavija_") + colorWord(color) + ".png"; }
std::string starFrame(Common::Color color) { return std::string("ficha_") + colorWord(color) + ".png"; }
// For the fucsia colour, a computer player and 2 answers this gives
// "pregunta_fucsia_computador_dos.png". Other answer counts add nothing to the name.
std::string questionPicture(Common::Color color, bool computer, unsigned int answers) {
    return std::string("pregunta_") + colorWord(color) + (computer ? "_computador" : "") + (answers == 2 ? "_dos" : "") +
           ".png";
}
std::string barPicture(Common::Color color) { return std::string("barra_") + colorWord(color) + ".png"; }
std::string starWonPicture(Common::Color color) { return std::string("ganaste_") + colorWord(color) + ".png"; }
// Star buttons are named by category word, not by colour word. The suffix must not be null, as it
// is appended to a string.
std::string starButtonFrame(Common::Color color, const char* suffix) {
    return std::string("estrella_") + STAR_WORDS[index(color)] + suffix + ".png";
}

std::vector<std::string> laterPictures(bool startPanel) {
    // Only what is sure to be shown: a picture prefetched and never shown holds its share of the
    // art's prefetch budget, and the question cards prefetched during each move need it.
    std::vector<std::string> names;
    if (startPanel) names = {"toca_la_pantalla.png", "luz_verde.png", "luz_roja.png"};
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) names.push_back(barPicture(static_cast<Common::Color>(c)));
    return names;
}

std::vector<std::string> answerPictures(bool computer) {
    if (computer) return {"respuesta_correcta_computador.png", "respuesta_incorrecta_computador.png"};
    return {"respuesta_correcta.png", "respuesta_incorrecta.png", "fuera_de_tiempo.png"};
}

std::vector<std::string> questionPictures(Common::Color squareColor, bool computer) {
    // Without a category on the square the question's colour is not known yet, so only the picture
    // for choosing one is listed.
    if (!Common::isCategory(squareColor)) return {"elige_categoria.png"};
    return {questionPicture(squareColor, computer), barPicture(squareColor)};
}

namespace {
// The screen's pictures that are files of their own rather than frames of a sheet.
bool isStandalone(const std::string& name) {
    // "ganaste" has no underscore so that it covers both "ganaste.png" and names such as
    // "ganaste_verde.png".
    static const char* const PREFIXES[] = {"pregunta_", "barra_", "ganaste", "respuesta_", "luz_", "ficha_"};
    static const char* const NAMES[] = {"atencion.png",       "cruzaste_la_meta.png", "elige_categoria.png",
                                        "fuera_de_tiempo.png", "opciones.png",         "quien_comienza.png",
                                        "resumen_partida.png", "roba_estrella.png",    "slider_bar.png",
                                        "sonidos.png",         "tablero_vacio.png",    "toca_la_pantalla.png"};
    // Searching backwards from position 0 can match only at the start, which makes this a
    // starts-with test.
    for (const char* p : PREFIXES)
        if (name.rfind(p, 0) == 0) return true;
    for (const char* n : NAMES)
        if (name == n) return true;
    return false;
}
} // namespace

// A new picture file that matches neither list is looked up as a sheet frame, so it needs an entry
// there. Sheet frames need their sheet loaded beforehand.
RefPtr<Sprite> frame(const std::string& name) {
    return isStandalone(name) ? Sprite::create(name) : Sprite::createWithSpriteFrameName(name);
}

RefPtr<Sprite> scaled(const std::string& name, const Point& pixels) {
    RefPtr<Sprite> s = frame(name);
    s->setScale(Common::SPRITE_SCALE);
    s->setPositionInPixels(pixels);
    return s;
}

RefPtr<Sprite> centred(const std::string& name) {
    return scaled(name, {Common::CENTER_COORD_X, Common::CENTER_COORD_Y});
}

// Works on UTF-8 bytes and ignores the locale: "año" becomes "AÑO", with C3 B1 turned into C3 91.
// Other characters pass unchanged, and the length in bytes stays the same.
std::string upperCase(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out += (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : static_cast<char>(b);
            continue;
        }
        // Latin-1 supplement letters (U+00E0-U+00FE except U+00F7) are C3 A0-BE; their capitals are C3 80-9E.
        if (b == 0xC3 && i + 1 < in.size()) {
            const unsigned char n = static_cast<unsigned char>(in[i + 1]);
            out += static_cast<char>(b);
            out += (n >= 0xA0 && n <= 0xBE && n != 0xB7) ? static_cast<char>(n - 0x20) : static_cast<char>(n);
            ++i;
            continue;
        }
        out += static_cast<char>(b);
    }
    return out;
}

// Both fits find the size on layouts alone and render the text once, at the size that fits.
void fitToWidth(Label* label, float maxPixels, float minimumSize) {
    if (!label || label->getContentSizeInPixels().width <= maxPixels) return;
    float size = label->getFontSize();
    // Steps down one size at a time: from 24, a text that first fits at 21 tries 23, 22 and 21. If
    // no size fits, the last one tried is used and the text stays wider.
    while (size > minimumSize) {
        size -= 1;
        if (static_cast<float>(label->layoutAt(size).width) <= maxPixels) break;
    }
    label->setFontSize(size);
}

void fitToBox(Label* label, float minimumSize) {
    if (!label) return;
    const Size box = label->getDimensions();
    // A label without a set height has no box to overflow.
    if (box.height <= 0) return;
    const float c = Director::getInstance()->getContentScaleFactor();
    // Label dimensions are in points and layouts in pixels, hence the factor. The extra half pixel
    // keeps rounding from shrinking a text that just fits.
    const float boxPixels = box.height * c + 0.5f;
    // At a factor of 2, a box 45 points high allows 90.5 pixels, so three lines of 30 fit and four
    // do not.
    auto tooTall = [&](const TextLayout& l) {
        return static_cast<float>(l.lines.size()) * static_cast<float>(l.lineHeight) > boxPixels;
    };
    if (!tooTall(label->getLayout())) return;
    float size = label->getFontSize();
    while (size > minimumSize) {
        size -= 1;
        // Each size gets a fresh layout, so the number of lines can fall along with their height.
        if (!tooTall(label->layoutAt(size))) break;
    }
    label->setFontSize(size);
}

} // namespace GameArt
