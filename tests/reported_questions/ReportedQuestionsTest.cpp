// The reported-questions file: lines that round-trip any text, an append that survives a torn last
// line, reads that skip damage, and the verdict of a report against the database as it is now.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "questions/ReportedQuestions.h"

namespace {

using namespace ReportedQuestions;

// A complete, valid report: marked 0 and chosen 2 both index the three answers. Apart from its
// text argument only the id varies, so a test can call sample(n) again to get the expected value
// of report n.
Report sample(int id, const std::string& text = "¿Quién pintó \"Las Meninas\"?") {
    Report r;
    r.database = "QuestionsCulto";
    r.category = 4;
    r.questionId = id;
    r.question = text;
    r.answers = {"Velázquez", "Goya", "El Greco"};
    r.marked = 0;
    r.chosen = 2;
    r.time = 1766700000;
    return r;
}

// Compares field by field so a failure names the field that differs. A field added to Report has
// to be added here too, or its loss in the file goes unseen.
void expectSame(const Report& a, const Report& b) {
    EXPECT_EQ(a.database, b.database);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.questionId, b.questionId);
    EXPECT_EQ(a.question, b.question);
    EXPECT_EQ(a.answers, b.answers);
    EXPECT_EQ(a.marked, b.marked);
    EXPECT_EQ(a.chosen, b.chosen);
    EXPECT_EQ(a.time, b.time);
}

// Opens in binary so line ends come back as stored. A file that can't be opened yields an empty
// string, on which back() must not be called.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Goes round append() to plant bytes it would not write. The temporary stream closes at the end of
// the statement, so the bytes are in the file before the next call.
void appendRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

class ReportFile : public ::testing::Test {
protected:
    // The append test begins by expecting a missing file, so the reset has to leave no report
    // behind from an earlier test.
    void SetUp() override {
        Files::resetForTests();
        path = defaultPath();
    }
    std::string path;
};

TEST_F(ReportFile, LinesRoundTripAnyTextAndRefuseWhatIsNotAReport) {
    // Newline, tab, quote, backslash and a control byte all need escaping in JSON. The space after
    // \x01 ends the hex escape, which would otherwise swallow the "c" of the next word.
    Report tricky = sample(7, "Línea uno\nlínea dos\t\"comillas\" \\ y \x01 control");
    // TIMED_OUT takes the place of an answer index and must be accepted, while an index past the
    // answers, such as 5 of 2, is refused below.
    tricky.chosen = TIMED_OUT;
    std::string line = toLine(tricky);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one report, one line";
    Report back;
    ASSERT_TRUE(parseLine(line, back));
    expectSame(back, tricky);

    // The first three entries are not report objects; each later one breaks a single rule. The
    // rows with one answer use index 0 for both marked and chosen, so the range is not what
    // refuses them.
    const char* bad[] = {
        "",
        "{",
        "[1,2]",
        R"({"database":"Q","category":1,"id":2,"question":"q","answers":["a","b"],"marked":0})",             // no chosen
        R"({"database":"Q","category":1,"id":2,"question":"q","answers":["a","b"],"marked":2,"chosen":0})",  // marked outside
        R"({"database":"Q","category":1,"id":2,"question":"q","answers":["a","b"],"marked":0,"chosen":5})",  // chosen outside
        R"({"database":"Q","category":1,"id":2,"question":"q","answers":[],"marked":0,"chosen":0})",         // no answers
        R"({"database":"Q","category":"1","id":2,"question":"q","answers":["a"],"marked":0,"chosen":0})",    // wrong type
        R"({"database":"","category":1,"id":2,"question":"q","answers":["a"],"marked":0,"chosen":0})",       // no database
        R"({"database":"Q","category":1,"id":2,"question":"q","answers":["a",3],"marked":0,"chosen":0})",    // an answer not text
    };
    for (const char* b : bad) EXPECT_FALSE(parseLine(b, back)) << b;
    EXPECT_FALSE(parseLine(line.substr(0, line.size() / 2), back)) << "a torn line";
}

TEST_F(ReportFile, AppendsSurviveATornLineAndReadsSkipDamage) {
    EXPECT_TRUE(read(path).missing);
    ASSERT_TRUE(append(path, sample(1)));
    ASSERT_TRUE(append(path, sample(2)));
    // A crash in the middle of the third report's write: half a line, no line end.
    std::string third = toLine(sample(3));
    // Without a line end, the next append must begin a fresh line itself; otherwise report 4 would
    // be glued to this half and lost with it.
    appendRaw(path, third.substr(0, third.size() / 2));
    ASSERT_TRUE(append(path, sample(4)));
    // More damage of other kinds: binary junk, a blank line, Windows line ends.
    appendRaw(path, std::string("\xff\xfe\0junk\n\n", 9));
    // The junk ends in line ends, so this report starts on its own line. The \r stays at its end
    // and must not spoil the parse.
    appendRaw(path, toLine(sample(5)) + "\r\n");
    ASSERT_TRUE(append(path, sample(6)));

    ReadResult r = read(path);
    EXPECT_FALSE(r.missing);
    // Asserted because the loop below indexes five reports. Number 3 is the torn one; the blank
    // line is neither a report nor counted as skipped.
    ASSERT_EQ(r.reports.size(), 5u);
    EXPECT_EQ(r.skipped, 2) << "the torn line and the junk";
    int ids[] = {1, 2, 4, 5, 6};
    for (size_t i = 0; i < 5; ++i) expectSame(r.reports[i], sample(ids[i]));
    EXPECT_EQ(slurp(path).back(), '\n');
}

TEST_F(ReportFile, WhatCannotBeWrittenOrReadIsRefusedNotFatal) {
    Log::Capture quiet;
    // A directory at the file's own path makes opening for writing fail whatever rights the test
    // runs with.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(append(path, sample(1))) << "a folder where the file should be";
    ReadResult r = read(path);
    EXPECT_TRUE(r.reports.empty());
    // Something exists at the path, so an unreadable file must not pass for one that was never
    // made.
    EXPECT_FALSE(r.missing);
    EXPECT_FALSE(append("", sample(1)));
    EXPECT_FALSE(append(Files::writableDir() + "/no/such/folder/r.jsonl", sample(1)));
}

TEST(ReportVerdict, AReportStandsUntilItsQuestionChanges) {
    Report r = sample(9);
    // The bank keeps at most three answers, so a changed answer is one replaced, not one added.
    auto question = [&](auto change, const std::vector<std::string>& answers) {
        // Starts from the reported text and marked index, then applies the change last so that it
        // can override either.
        QuizManager::QuizQuestion q;
        q.setQuestion(r.question);
        for (const auto& a : answers) q.addAnswer(a);
        q.setRightAnswer(static_cast<unsigned int>(r.marked));
        change(q);
        return q;
    };
    struct Case {
        const char* name;
        QuizManager::QuizQuestion q;
        Standing expected;
    };
    Case cases[] = {
        {"unchanged", question([](auto&) {}, r.answers), Standing::Standing},
        {"text", question([](auto& q) { q.setQuestion("¿Quién pintó Las Meninas en 1656?"); }, r.answers), Standing::Fixed},
        {"answer", question([](auto&) {}, {"Velázquez", "Goya", "Murillo"}), Standing::Fixed},
        {"marked", question([](auto& q) { q.setRightAnswer(1); }, r.answers), Standing::Fixed},
    };
    for (auto& c : cases) EXPECT_EQ(judge(r, true, &c.q).standing, c.expected) << c.name;
    // Index 3 is the "marked" row, so a row inserted before it breaks this check.
    EXPECT_EQ(judge(r, true, &cases[3].q).detail, "the marked answer changed");
    // With no question to compare, the flag decides: a known database means the question is gone,
    // an unknown one leaves nothing to judge.
    EXPECT_EQ(judge(r, true, nullptr).standing, Standing::Gone);
    EXPECT_EQ(judge(r, false, nullptr).standing, Standing::UnknownDatabase);
}

} // namespace
