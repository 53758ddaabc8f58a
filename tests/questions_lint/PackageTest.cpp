// Reading the package as the bank does: Index.json, then one zip entry per listed database.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "platform/ZipBuilder.h"
#include "questions_lint/LintFixture.h"
#include "tools/questions/QuestionLint.h"

using namespace LintFixture;

namespace {

// The tests lay out a package folder on disk, read it with QuestionLint::readPackage and examine
// the databases and index faults it returns. The fixture points Files at a folder under the
// writable directory, and its helpers write the index and the zips there before the read. Problems
// with an index entry end up in the package's own faults, while a listed database that cannot be
// opened stays in the list with a readError, which lint later turns into a fault.
class Package : public ::testing::Test {
protected:
    // The order matters: the writable directory is asked for after the reset, the folder exists
    // before anything is written to it, and the package directory is set last so that the reset
    // does not come after it.
    void SetUp() override {
        Log::setQuiet(true);
        Files::resetForTests();
        dir = Files::writableDir() + "/package";
        std::filesystem::create_directories(dir + "/questions");
        Files::setPackageDir(dir);
    }
    void TearDown() override {
        Files::resetForTests();
        Log::setQuiet(false);
    }
    // A failed ASSERT leaves only this helper, so the test goes on after it with the failure
    // recorded.
    void write(const std::string& relative, const std::string& bytes) {
        ASSERT_TRUE(Files::writeAtomic(dir + "/" + relative, bytes)) << relative;
    }
    // The entry name is separate from the id so that a test can store a database under a name the
    // reader does not look for.
    void zip(const std::string& id, const std::string& entry, const std::string& json) {
        write("questions/" + id + ".zip", TestZip::build({{entry, json}}, true));
    }
    // The pointer leads into the package's own list, so it is good only while that package lives
    // unchanged. An id that is not listed gives null.
    const QuestionLint::Database* find(const QuestionLint::Package& p, const std::string& id) {
        for (const auto& db : p.databases)
            if (db.id == id) return &db;
        return nullptr;
    }
    std::string dir;
};

TEST_F(Package, EveryListedDatabaseIsReadOrNamedWithWhyNot) {
    const std::string base = databaseJson(std::vector<std::vector<Q>>{{sound("¿Uno?")}});
    zip("Questions", "Questions.json", base);
    zip("QuestionsWrong", "Other.json", base);
    // Entries 0 to 3 become databases, three of them with a readError. Entries 4 to 7 give one
    // index fault each: a repeated id, an id with a path in it, a missing name and a number
    // instead of an object. Faults number the entries from 0.
    write("Index.json", R"([
        {"id": "Questions", "name": "Preguntas", "path": "questions/Questions.zip"},
        {"id": "QuestionsGone", "name": "Pack Gone", "path": "questions/QuestionsGone.zip"},
        {"id": "QuestionsWrong", "name": "Pack Wrong", "path": "questions/QuestionsWrong.zip"},
        {"id": "QuestionsOut", "name": "Pack Out", "path": "../QuestionsOut.zip"},
        {"id": "Questions", "name": "Again", "path": "questions/Questions.zip"},
        {"id": "../evil", "name": "Evil", "path": "questions/Questions.zip"},
        {"id": "QuestionsNoName", "path": "questions/Questions.zip"},
        7
    ])");
    QuestionLint::Package p = QuestionLint::readPackage();
    ASSERT_EQ(p.databases.size(), 4u);
    ASSERT_TRUE(find(p, "Questions"));
    EXPECT_EQ(find(p, "Questions")->bytes, base);
    EXPECT_EQ(find(p, "Questions")->name, "Preguntas");
    EXPECT_TRUE(find(p, "Questions")->readError.empty());
    EXPECT_NE(find(p, "QuestionsGone")->readError.find("questions/QuestionsGone.zip is missing"), std::string::npos);
    EXPECT_NE(find(p, "QuestionsWrong")->readError.find("no readable entry QuestionsWrong.json"), std::string::npos);
    EXPECT_NE(find(p, "QuestionsOut")->readError.find("inside the package"), std::string::npos);

    std::string index;
    for (const auto& f : p.faults) index += f.line() + "\n";
    ASSERT_EQ(p.faults.size(), 4u) << index;
    EXPECT_NE(index.find("entry 4 lists Questions a second time"), std::string::npos) << index;
    EXPECT_NE(index.find("entry 5 has the unusable identifier"), std::string::npos) << index;
    EXPECT_NE(index.find("entry 6 lacks \"name\""), std::string::npos) << index;
    EXPECT_NE(index.find("entry 7 is not an object"), std::string::npos) << index;

    // The unreadable ones are faults of their own database; the readable one is checked.
    QuestionLint::Report r = QuestionLint::lint(p.databases, {});
    // The three unreadable databases give one fault each, in index order, and the sound question
    // in the first gives none.
    ASSERT_EQ(r.faults.size(), 3u) << allLines(r);
    EXPECT_EQ(r.faults[0].line(), "QuestionsGone: the database file questions/QuestionsGone.zip is missing");
    EXPECT_EQ(r.counts[0].perCategory[0], 1u);
}

TEST_F(Package, AnUnreadableIndexIsOneFault) {
    for (const char* text : {"", "[{\"id\": ", "{\"id\": \"Questions\"}"}) {
        // The empty text writes no file and so covers an absent index; the other two are cut-off
        // JSON and an object where an array is expected.
        if (*text) write("Index.json", text);
        QuestionLint::Package p = QuestionLint::readPackage();
        ASSERT_EQ(p.faults.size(), 1u) << text;
        EXPECT_EQ(p.faults[0].database, "Index.json");
        EXPECT_TRUE(p.databases.empty());
    }
}

} // namespace
