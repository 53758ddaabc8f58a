// The spelling check: Spanish words through Hunspell, names through the project's word lists.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "questions_lint/LintFixture.h"
#include "tools/questions/QuestionLint.h"
#include "tools/questions/SpellCheck.h"

using namespace LintFixture;

namespace {

// Words are looked up in the Spanish dictionary and in added lists of names, first directly
// through SpellCheck and then through lint. The fixture opens the dictionary afresh for each test,
// so names added in one are unknown in the next. Lint receives the checker as a pointer and
// reports one fault per unknown word here, saying whether it stands in the question or in an
// answer.
class Spelling : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so a dictionary that does not
        // open shows up as this error and not as a row of unknown words.
        ASSERT_TRUE(spelling.openDictionary(SpellCheck::DEFAULT_DICTIONARY, error)) << error;
    }
    SpellCheck spelling;
};

TEST_F(Spelling, SpanishWordsAndTheirCapitalisedFormsAreKnown) {
    for (const char* w : {"canción", "Canción", "CANCIÓN", "árboles", "montaña", "Montaña", "vergüenza", "cigüeña", "ñandú", "qué"})
        EXPECT_TRUE(spelling.knows(w)) << w;
    for (const char* w : {"caballlo", "montanya", "Xilofonoz", "arbolez"}) EXPECT_FALSE(spelling.knows(w)) << w;
}

// A blank line is ignored and "Coca-Cola" is split into two words. Capitals may be added to a
// listed word but not taken away: "esdrújula" also allows "Esdrújula", while "Pikachu" does not
// allow "pikachu". Accents must match.
TEST_F(Spelling, ListedNamesAreAcceptedAsWrittenAtSentenceStartAndInCapitals) {
    spelling.addWords("Abraracúrcix\nPikachu\n\nCoca-Cola\nesdrújula\n");
    for (const char* w : {"Abraracúrcix", "Pikachu", "PIKACHU", "Coca", "Cola", "esdrújula", "Esdrújula"})
        EXPECT_TRUE(spelling.knows(w)) << w;
    // A listed name written in lower case is a different word.
    EXPECT_FALSE(spelling.knows("pikachu"));
    EXPECT_FALSE(spelling.knows("Abraracurcix"));
}

TEST_F(Spelling, UnknownWordsOfATextComeOnceEach) {
    spelling.addWords("Pikachu");
    // "caballlo" occurs twice and is returned once, at its first position. XX and 1999 are never
    // looked up, and "Pikachuu" is not covered by the listed "Pikachu".
    EXPECT_EQ(spelling.unknownWords("¿Es Pikachu un caballlo? Sí, un caballlo del siglo XX, de 1999: Pikachuu."),
              (std::vector<std::string>{"caballlo", "Pikachuu"}));
}

TEST_F(Spelling, WordListsAreEveryFileOfTheFolder) {
    Files::resetForTests();
    const std::string dir = Files::writableDir() + "/words";
    std::filesystem::create_directories(dir);
    // The files bring in Windows line endings, a UTF-8 byte order mark and a last line without a
    // newline; none of these may become part of a name. The returned 2 is the number of files, not
    // of words.
    ASSERT_TRUE(Files::writeAtomic(dir + "/QuestionsA.txt", std::string("Abraracúrcix\r\nObélix\n")));
    ASSERT_TRUE(Files::writeAtomic(dir + "/QuestionsB.txt", std::string("\xEF\xBB\xBFPanorámix")));
    std::string error;
    EXPECT_EQ(spelling.addWordLists(dir, error), 2);
    EXPECT_TRUE(error.empty()) << error;
    for (const char* w : {"Abraracúrcix", "Obélix", "Panorámix"}) EXPECT_TRUE(spelling.knows(w)) << w;

    SpellCheck other;
    // A folder that is not there also gives 0, so the error text is what reports it.
    EXPECT_EQ(other.addWordLists(dir + "/none", error), 0);
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
}

TEST_F(Spelling, MissingDictionaryIsAnErrorNotAnEmptyCheck) {
    SpellCheck none;
    std::string error;
    EXPECT_FALSE(none.openDictionary("/nonexistent/xx_XX", error));
    EXPECT_NE(error.find("xx_XX.aff"), std::string::npos) << error;
    EXPECT_FALSE(none.hasDictionary());
}

TEST_F(Spelling, LintFlagsAMisspellingInTheQuestionAndInAnAnswer) {
    spelling.addWords("Abraracúrcix");
    QuestionLint::Checks checks;
    // Lint works with the fixture's own checker, which has to outlive the call.
    checks.spelling = &spelling;
    const std::string json = databaseJson(std::vector<std::vector<Q>>{
        {{"¿Quién es el jefe de la aldea de Abraracúrcix?", "El druida", "El bardo", "El herrero", 0}},
        {{"¿Qué animal es un caballlo?", "Un mamífero", "Un ave", "Un reptill", 0}}});
    QuestionLint::Report r = QuestionLint::lint({database("QuestionsTest", json)}, checks);
    // The listed name in the first category causes no fault. Within a question the text is
    // reported before the answers, and answers are numbered from 1, so the third option is answer
    // 3.
    ASSERT_EQ(r.faults.size(), 2u) << allLines(r);
    EXPECT_EQ(r.faults[0].line(),
              "QuestionsTest naturaleza #0 \"¿Qué animal es un caballlo?\": unknown word \"caballlo\" in the question");
    EXPECT_EQ(r.faults[1].problem, "unknown word \"reptill\" in answer 3");
}

} // namespace
