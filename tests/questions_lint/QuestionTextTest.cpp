// What counts as the same text, and which words the spelling check looks at.
#include <gtest/gtest.h>

#include "tools/questions/QuestionText.h"

namespace {

// These tests feed short texts to the QuestionText functions and compare the results with fixed
// expectations. The comparison key folds case, accents and punctuation but keeps digits and words,
// so 1492 and 1493 stay apart; a dash separates words as a space does, and "Œ" becomes two
// letters. The word splitter, the numeral test and the excerpt work on characters, not bytes.
TEST(QuestionText, CompareKeyIgnoresCaseAccentsAndPunctuation) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"¿Cuál es la capital de Perú?", "cual es la capital de peru", true},
        {"¿Qué es el ÑANDÚ?", "Que es el nandu...", true},
        {"Pingüino, ¿ave o pez?", "pinguino ave o pez", true},
        {"  El  Niño—fenómeno ", "el nino fenomeno", true},
        {"Çà et là: Œuvre, Łódź", "ca et la oeuvre lodz", true},
        {"¿En qué año fue 1492?", "¿En qué año fue 1493?", false},
        {"¿Quién pintó el Guernica?", "¿Quién pintó la Gioconda?", false},
        {"Año", "Ano de año", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuestionText::compareKey(c.a) == QuestionText::compareKey(c.b), c.same)
            << c.a << " | " << c.b << " -> " << QuestionText::compareKey(c.a) << " | " << QuestionText::compareKey(c.b);
}

// Digits end a run of letters, so "MP3" leaves "MP" while "B12" leaves a single letter, which is
// dropped like the "d" and "O" before an apostrophe. Numerals such as XIV go too, but "ESO" and
// "MIXTO" stay because capitals alone do not make a numeral.
TEST(QuestionText, WordsToCheckAreRunsOfLettersWithoutNumbersNumeralsOrSingleLetters) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"¿Cuántos pingüinos hay en 1.º de ESO?", {"Cuántos", "pingüinos", "hay", "en", "de", "ESO"}},
        {"Luis XIV y Juan Pablo II en el siglo XX", {"Luis", "Juan", "Pablo", "en", "el", "siglo"}},
        {"La vitamina B12, el COVID-19 y el MP3", {"La", "vitamina", "el", "COVID", "el", "MP"}},
        {"Coca-Cola, d'Artagnan y O'Higgins", {"Coca", "Cola", "Artagnan", "Higgins"}},
        {"Año: 2000; señal «ñu» — MIXTO", {"Año", "señal", "ñu", "MIXTO"}},
    };
    for (const auto& c : cases) EXPECT_EQ(QuestionText::wordsToCheck(c.text), c.words) << c.text;
}

TEST(QuestionText, RomanNumeralsAreOnlyWellFormedCapitals) {
    for (const char* yes : {"I", "IV", "IX", "XIV", "XL", "XC", "CD", "MCMLXXX", "MMXXIV", "DCCCLXXXVIII"})
        EXPECT_TRUE(QuestionText::isRomanNumeral(yes)) << yes;
    // Refused are too many repeats (IIII, VV), pairs that may not subtract (IC, XM), any
    // lower-case letter, and words with letters that are not numerals.
    for (const char* no : {"", "IIII", "VV", "IC", "XM", "iv", "Xi", "MIXTO", "LIVE", "ESO"})
        EXPECT_FALSE(QuestionText::isRomanNumeral(no)) << no;
}

TEST(QuestionText, LowerCaseCoversAccentedCapitals) {
    EXPECT_EQ(QuestionText::toLower("ÁÉÍÓÚÜÑ ÇÀ ŁŹ ΑΩ ЖЯ"), "áéíóúüñ çà łź αω жя");
    EXPECT_TRUE(QuestionText::isAllCaps("POKÉMON"));
    EXPECT_FALSE(QuestionText::isAllCaps("Pokémon"));
    // A single capital does not count as all capitals.
    EXPECT_FALSE(QuestionText::isAllCaps("A"));
}

TEST(QuestionText, MalformedUtf8NeitherCrashesNorJoinsWords) {
    // The three kinds of damage are a lead byte without its continuation, a byte that UTF-8 never
    // uses, and a three-byte sequence cut off at the end. The stray byte between "sa" and "la" has
    // to separate them.
    const std::string bad = std::string("ca\xC3") + " sa\xFF" + "la \xE2\x82";
    EXPECT_EQ(QuestionText::wordsToCheck(bad), (std::vector<std::string>{"ca", "sa", "la"}));
    EXPECT_EQ(QuestionText::compareKey(bad), "ca sa la");
    // The limit counts characters: "¿Qué" is 4 of them but 6 bytes. A text that just fits, as in
    // the next check, gets no ellipsis.
    EXPECT_EQ(QuestionText::excerpt("¿Qué año?", 4), "¿Qué…");
    EXPECT_EQ(QuestionText::excerpt("¿Qué?", 5), "¿Qué?");
}

} // namespace
