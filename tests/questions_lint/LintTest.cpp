// The structural checks, the duplicate search and the report lines, on databases built in the test.
#include <gtest/gtest.h>

#include "questions_lint/LintFixture.h"
#include "tools/questions/QuestionLint.h"

using namespace LintFixture;

namespace {

// The tests write small databases as JSON text, pass them to QuestionLint::lint and pick faults
// out of the report by a fragment of their message. The Checks argument stays empty throughout, so
// neither the spelling nor the length check takes part. The number of matching faults is settled
// before the first one is read, and a failure prints the whole report. A fault is placed by
// database id, category and index, both numbers counted from 0, with -1 where it belongs to no
// single question. Two tests at the end build no such report for their main point but check the
// summary and fault lines as text.
const std::string OK_Q = questionJson(sound("¿Dónde se jugó el primer Mundial?"));

struct FaultCase {
    // Printed only when the number of matching faults is wrong, to tell which case failed.
    const char* what;
    std::string entry;   // the question object at naturaleza #1, after a sound one at #0
    const char* problem; // text the fault must contain
};

class StructureFaults : public ::testing::TestWithParam<FaultCase> {};

// The empty first array pushes the entry into category 1, and the sound question before it makes
// its index 1, so a checker that reported 0 for either place would fail. Just one fault may
// contain the expected text; faults with other wording are not ruled out here.
TEST_P(StructureFaults, AreNamedWithDatabaseCategoryAndQuestion) {
    const FaultCase& fc = GetParam();
    // The spelled-out vector type selects the databaseJson overload that inserts entries as raw
    // text, which is what lets an entry lack a field.
    const std::string json = databaseJson(std::vector<std::vector<std::string>>{{}, {OK_Q, fc.entry}});
    QuestionLint::Report r = QuestionLint::lint({database("QuestionsTest", json)}, {});
    auto found = faultsAbout(r, fc.problem);
    ASSERT_EQ(found.size(), 1u) << fc.what << "\n" << allLines(r);
    EXPECT_EQ(found[0].database, "QuestionsTest");
    EXPECT_EQ(found[0].category, 1);
    EXPECT_EQ(found[0].index, 1);
    // The line form turns category 1 into its name and puts the index after a hash sign.
    EXPECT_NE(found[0].line().find("QuestionsTest naturaleza #1"), std::string::npos) << found[0].line();
}

// Entries written as raw JSON lack a field or give it the wrong type; the others have every field
// and break a rule about its value. The right answer is measured against the options that are not
// empty: with "Sí", "No" and "" there are 2 answers, so 0 and 1 are valid and 2 is outside. "peru"
// repeats "Perú" because case and accents are ignored, and the message quotes the later spelling.
// An empty third option just means two answers, while one holding a space is a fault, numbered
// from 1 in the message.
INSTANTIATE_TEST_SUITE_P(
    Lint, StructureFaults,
    ::testing::Values(
        FaultCase{"no question", R"({"first_option": "a", "second_option": "b", "third_option": "", "correct_answer": 0})",
                  "missing \"question\""},
        FaultCase{"question not text", R"({"question": 7, "first_option": "a", "second_option": "b", "third_option": "", "correct_answer": 0})",
                  "\"question\" is not a string"},
        FaultCase{"no third option", R"({"question": "¿Qué?", "first_option": "a", "second_option": "b", "correct_answer": 0})",
                  "missing \"third_option\""},
        FaultCase{"option not text", R"({"question": "¿Qué?", "first_option": 1, "second_option": "b", "third_option": "", "correct_answer": 0})",
                  "\"first_option\" is not a string"},
        FaultCase{"no right answer", R"({"question": "¿Qué?", "first_option": "a", "second_option": "b", "third_option": ""})",
                  "missing \"correct_answer\""},
        FaultCase{"right answer as text", R"({"question": "¿Qué?", "first_option": "a", "second_option": "b", "third_option": "", "correct_answer": "0"})",
                  "\"correct_answer\" is not an integer"},
        FaultCase{"one option", questionJson({"¿Qué?", "Solo", "", "", 0}), "fewer than two non-empty options"},
        FaultCase{"right answer beyond two answers", questionJson({"¿Qué?", "Sí", "No", "", 2}), "outside its 2 answers"},
        FaultCase{"negative right answer", questionJson({"¿Qué?", "Sí", "No", "Quizá", -1}), "outside its 3 answers"},
        FaultCase{"duplicate options", questionJson({"¿Qué país?", "Perú", "Chile", "peru", 1}), "duplicate option \"peru\""},
        FaultCase{"empty question", questionJson({"", "Sí", "No", "", 0}), "empty question"},
        FaultCase{"blank question", questionJson({"  \t ", "Sí", "No", "", 0}), "empty question"},
        FaultCase{"blank option", questionJson({"¿Qué?", "Sí", " ", "No", 0}), "answer 2 is blank"}));

// Within each question the options differ only by a minus sign, a dot or digits. A comparison that
// dropped punctuation, as the one for whole questions does, would take "1.000" and "1000" for the
// same answer. The whole report must be empty here, not just free of duplicate faults.
TEST(Lint, DuplicateOptionsKeepSignsAndNumbersApart) {
    const std::string json = databaseJson(std::vector<std::vector<Q>>{
        {{"¿Temperatura?", "−5 °C", "5 °C", "15 °C", 0}, {"¿Año?", "1.000", "1000", "100", 1}}});
    QuestionLint::Report r = QuestionLint::lint({database("QuestionsTest", json)}, {});
    EXPECT_TRUE(r.faults.empty()) << allLines(r);
}

// The match crosses databases as well as categories: category 0 of the first against category 2 of
// the second. The fault is placed on the later question and its message names the earlier one, so
// the order in which databases are handed to lint decides which of them is blamed.
TEST(Lint, SameQuestionIgnoringCaseAccentsAndPunctuationAcrossDatabases) {
    const std::string first = databaseJson(std::vector<std::vector<Q>>{{sound("¿Cuál es la montaña más alta de América?")}});
    // An unrelated question at index 0 moves the repeated one to index 1. The repeat differs in
    // case, accents, the ñ, the question marks and a doubled space.
    const std::string second = databaseJson(std::vector<std::vector<Q>>{
        {}, {}, {sound("Otra pregunta distinta"), sound("cual es la  MONTANA mas alta de america")}});
    QuestionLint::Report r = QuestionLint::lint({database("QuestionsA", first), database("QuestionsB", second)}, {});
    auto found = faultsAbout(r, "the same question as");
    ASSERT_EQ(found.size(), 1u) << allLines(r);
    EXPECT_EQ(found[0].database, "QuestionsB");
    EXPECT_EQ(found[0].category, 2);
    EXPECT_EQ(found[0].index, 1);
    EXPECT_NE(found[0].problem.find("QuestionsA deportes #0"), std::string::npos) << found[0].problem;
}

// Once accents are gone, "cuantos anos tiene" is the beginning of the second question, and "que es
// el ano 200" the beginning of the one about 2000. Only equality of the whole text may count, not
// a shared beginning.
TEST(Lint, DifferentWordsAreNotTheSameQuestion) {
    const std::string json = databaseJson(std::vector<std::vector<Q>>{
        {sound("¿Cuántos años tiene?"), sound("¿Cuántos anos tiene un ano?"), sound("¿Qué es el año 2000?"),
         sound("¿Qué es el año 200?")}});
    QuestionLint::Report r = QuestionLint::lint({database("QuestionsTest", json)}, {});
    EXPECT_TRUE(faultsAbout(r, "the same question").empty()) << allLines(r);
}

// The first entry has no options and cannot be used, yet it keeps its place: the next question
// must be reported as index 1, not 0, or writers would look at the wrong entry. The search is
// narrowed to the duplicate because the broken entry has faults of its own.
TEST(Lint, IndexOfAQuestionAfterASkippedOneIsItsPlaceInTheFile) {
    const std::string json =
        databaseJson(std::vector<std::vector<std::string>>{{R"({"question": 1})", questionJson({"¿Qué?", "Sí", "sí", "", 0})}});
    QuestionLint::Report r = QuestionLint::lint({database("QuestionsTest", json)}, {});
    auto found = faultsAbout(r, "duplicate option");
    ASSERT_EQ(found.size(), 1u) << allLines(r);
    EXPECT_EQ(found[0].index, 1);
}

TEST(Lint, WholeDatabaseFaults) {
    struct Case {
        const char* what;
        QuestionLint::Database db;
        const char* problem;
    };
    QuestionLint::Database missing = database("QuestionsGone", "");
    // A database that could not be read carries the reason in readError, and lint passes that text
    // on as the problem.
    missing.readError = "the database file questions/QuestionsGone.zip is missing";
    // The last case has a sound question in its first array, so the missing sixth array is what is
    // wrong with it, not a lack of questions.
    const Case cases[] = {
        {"missing file", missing, "QuestionsGone.zip is missing"},
        {"not JSON", database("QuestionsTest", "[[{\"question\": "), "not a question database"},
        {"not an array", database("QuestionsTest", "{}"), "not a question database"},
        {"no questions at all", database("QuestionsTest", "[[], [], [], [], [], []]"), "has no usable question"},
        {"only five colours", database("QuestionsTest", "[[" + OK_Q + "], [], [], [], []]"), "colour array missing"},
    };
    for (const Case& c : cases) {
        QuestionLint::Report r = QuestionLint::lint({c.db}, {});
        auto found = faultsAbout(r, c.problem);
        ASSERT_EQ(found.size(), 1u) << c.what << "\n" << allLines(r);
        EXPECT_EQ(found[0].database, c.db.id) << c.what;
        // An index of -1 marks a fault of the database as a whole. The category is left unchecked.
        EXPECT_EQ(found[0].index, -1) << c.what;
    }
}

// Five empty arrays are accepted because the sixth holds a question; the case with all six empty,
// in the test above, is a fault.
TEST(Lint, EmptyCategoriesAreFineWhileTheDatabaseHasQuestions) {
    QuestionLint::Report r =
        QuestionLint::lint({database("QuestionsTest", databaseJson(std::vector<std::vector<Q>>{{}, {}, {}, {}, {}, {sound("¿Qué?")}}))}, {});
    EXPECT_TRUE(r.faults.empty()) << allLines(r);
    ASSERT_EQ(r.counts.size(), 1u);
    EXPECT_EQ(r.counts[0].perCategory, (std::array<size_t, 6>{0, 0, 0, 0, 0, 1}));
}

TEST(Lint, SummaryIsOneLineWithCountsPerDatabaseAndCategory) {
    QuestionLint::Database missing = database("QuestionsGone", "");
    missing.readError = "missing";
    QuestionLint::Report r = QuestionLint::lint(
        {database("Questions", databaseJson(std::vector<std::vector<Q>>{{sound("a b"), sound("c d")}, {sound("e f")}})), missing},
        {});
    // The unread database still counts as a database and supplies the one fault, but shows
    // "unread" in place of figures. The questions are 2 + 1 = 3 from the other one, whose four
    // unused categories appear as zeros.
    std::string line = QuestionLint::summaryLine(r.counts, r.faults.size());
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find("Questions 2/1/0/0/0/0"), std::string::npos) << line;
    EXPECT_NE(line.find("QuestionsGone unread"), std::string::npos) << line;
    EXPECT_NE(line.find("2 databases, 3 questions, 1 fault"), std::string::npos) << line;
}

TEST(Lint, FaultLineQuotesTheStartOfTheQuestion) {
    // The fields are given in the order database, category, index, question, problem. With -1 for
    // both places and no question text, the line shrinks to the database and the problem.
    QuestionLint::Fault f{"QuestionsCine", 3, 12, "¿Quién dirigió Casablanca?", "unknown word \"Casablanca\""};
    EXPECT_EQ(f.line(), "QuestionsCine espectaculos #12 \"¿Quién dirigió Casablanca?\": unknown word \"Casablanca\"");
    EXPECT_EQ((QuestionLint::Fault{"Index.json", -1, -1, {}, "does not parse"}).line(), "Index.json: does not parse");
}

// Yes/no questions: the share whose right answer is "No" stays within 40-60 % of each database, and
// "Sí" comes first. Questions with other answers do not count.
TEST(Lint, YesNoAnswersAreBalancedAndSayYesFirst) {
    // Both helpers list "Sí" first, so the right answer is "Sí" at index 0 and "No" at index 1,
    // and neither can cause an order fault.
    auto yes = [](const std::string& q) { return Q{q, "Sí", "No", "", 0}; };
    auto no = [](const std::string& q) { return Q{q, "Sí", "No", "", 1}; };
    struct Case {
        const char* what;
        std::vector<Q> questions;
        size_t balanceFaults;
        size_t orderFaults;
    };
    // Both limits are inclusive: 2 of 5 is 40 % and 3 of 5 is 60 %, while 1 of 3 is about 33 % and
    // fails. In the case with "No" first, index 0 means "No", so one of two says no and the
    // balance holds; judging by index instead of text would see two yes answers.
    const Case cases[] = {
        {"half and half", {yes("a"), no("b"), sound("c"), Q{"d", "Uno", "Dos", "", 1}}, 0, 0},
        {"two of five say no (40 %)", {yes("a"), yes("b"), yes("c"), no("d"), no("e")}, 0, 0},
        {"three of five say no (60 %)", {yes("a"), yes("b"), no("c"), no("d"), no("e")}, 0, 0},
        {"one of three says no", {yes("a"), yes("b"), no("c")}, 1, 0},
        {"all say yes", {yes("a"), yes("b"), yes("c"), yes("d")}, 1, 0},
        {"all say no", {no("a"), no("b")}, 1, 0},
        {"no first, right answer no", {Q{"a", "No", "Sí", "", 0}, yes("b")}, 0, 1},
        {"no yes/no questions at all", {sound("a"), sound("b")}, 0, 0},
    };
    for (const Case& c : cases) {
        QuestionLint::Report r =
            QuestionLint::lint({database("QuestionsTest", databaseJson(std::vector<std::vector<Q>>{c.questions}))}, {});
        auto balance = faultsAbout(r, "yes/no questions have");
        EXPECT_EQ(balance.size(), c.balanceFaults) << c.what << "\n" << allLines(r);
        // Balance is a property of the database, so its fault has no category, whereas the order
        // fault below points at the question itself.
        for (const auto& f : balance) EXPECT_EQ(f.category, -1) << c.what;
        auto order = faultsAbout(r, "lists \"No\" first");
        ASSERT_EQ(order.size(), c.orderFaults) << c.what << "\n" << allLines(r);
        if (!order.empty()) {
            EXPECT_EQ(order[0].index, 0) << c.what;
        }
    }
}

} // namespace
