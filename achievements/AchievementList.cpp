/*
 * Holds the achievement table and finds the title that belongs to a category colour or a computer
 * level. The titles double as the keys of the saved flags, so the literals in the two lookup
 * arrays must match the table's byte for byte.
 */
#include "achievements/AchievementList.h"

namespace Achievements {

// If a title is changed here, its saved flag is lost: parse drops lines whose title is not in this
// table.
const Achievement LIST[ACHIEVEMENT_COUNT] = {
    {FIRST_TIME, "Responder bien una pregunta."},
    {STAR, "Ganar una estrella respondiendo una pregunta."},
    {TIME_OUT, "Dejar que se acabe el tiempo para responder."},
    {ALL_CATEGORIES, "Ganar una partida sin fallar ninguna pregunta."},
    {"Marlovan", "Ganar una partida sin fallar en Deportes y Juegos."},
    {"Fermanzo", "Ganar una partida sin fallar en Naturaleza y Ciencias."},
    {"Travisol", "Ganar una partida sin fallar en Historia y Geografía."},
    {"Quelbrino", "Ganar una partida sin fallar en Entretenimientos y Espectáculos."},
    {"Ocretti", "Ganar una partida sin fallar en Las Artes."},
    {"Bandurel", "Ganar una partida sin fallar en Cambalache."},
    {"Facilongo No Existis", "Ganarle una partida a la computadora en el nivel Astuto."},
    {"Normalote No Existis", "Ganarle una partida a la computadora en el nivel Culto."},
    {"Dificilongo No Existis", "Ganarle una partida a la computadora en el nivel Sabio."},
    {PODIUM, "Ganar una partida."},
};

const char* categoryTitle(Common::Color color) {
    // Indexed by the colour's numeric value, so the order here must follow Common::Color.
    static const char* const TITLES[Common::CATEGORY_COUNT] = {"Marlovan",  "Fermanzo", "Travisol",
                                                               "Quelbrino", "Ocretti",  "Bandurel"};
    // Null for a colour that is not a category; endOfGameAward tests for it.
    return Common::isCategory(color) ? TITLES[color] : nullptr;
}

const char* levelTitle(int level) {
    static const char* const TITLES[3] = {"Facilongo No Existis", "Normalote No Existis", "Dificilongo No Existis"};
    return level >= 0 && level < 3 ? TITLES[level] : nullptr;
}

bool isKnownTitle(const std::string& title) {
    for (const Achievement& a : LIST)
        if (title == a.title) return true;
    return false;
}

} // namespace Achievements
