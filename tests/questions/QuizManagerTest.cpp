/*
 * Checks how the bank gets its databases: it reads the index at start-up, copies each archive to
 * the writable folder, and loads a database into the unread store under a colour and a priority.
 * Each test writes its package first and then starts the bank, because start-up is when index and
 * copies are handled. Failures show in the log and in the return value, and must leave what is
 * already loaded unchanged. The last two tests cover the questions and the arena that owns them,
 * without a bank.
 */
#include "questions/QuizManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "BankFixture.h"

namespace fs = std::filesystem;

TEST_F(BankFixture, IndexRegistersInFileOrderAndLaterEntriesReplaceEarlier) {
    ASSERT_TRUE(Files::writeAtomic(packageDir + "/Index.json", R"([
        {"id": "Questions", "name": "Preguntas", "path": "questions/Questions.zip"},
        {"id": "QuestionsCine", "name": "Cine viejo", "path": "questions/old.zip"},
        {"id": "QuestionsCine", "name": "Pack Cine", "path": "questions/QuestionsCine.zip"},
        {"id": "NoPath", "name": "x"},
        {"id": "../escape", "name": "x", "path": "questions/x.zip"},
        {"id": 5, "name": "x", "path": "y"},
        "not an object"
    ])"));
    // Must exist before the first getInstance, which reads the index and logs the refused entries.
    Log::Capture log;
    QuizManager* bank = QuizManager::getInstance();
    // The second QuestionsCine entry replaces the name and path of the first but adds no second
    // id.
    EXPECT_EQ(bank->getDBs(), (std::vector<std::string>{"Questions", "QuestionsCine"}));
    EXPECT_EQ(bank->getName("QuestionsCine"), "Pack Cine");
    EXPECT_EQ(bank->getPath("QuestionsCine"), "questions/QuestionsCine.zip"); // no such file: not copied
    EXPECT_EQ(bank->getName("Missing"), "");
    // Refused are the entry without a path, the id with "../", the id that is a number, and the
    // bare string.
    EXPECT_EQ(log.count("Index.json entry"), 4u);
}

TEST_F(BankFixture, DamagedIndexIsLoggedAndNothingLoads) {
    // The first text is cut off in the middle; the second is valid JSON, but an object where an
    // array is needed. Both end in the same log message.
    for (const char* text : {"[{\"id\": \"Questions\",", "{\"id\": \"Questions\"}"}) {
        // Without the reset, getInstance would return the bank of the previous round and not read
        // the new index.
        QuizManager::resetForTests();
        ASSERT_TRUE(Files::writeAtomic(packageDir + "/Index.json", text));
        Log::Capture log;
        QuizManager* bank = QuizManager::getInstance();
        EXPECT_TRUE(log.contains("Error parsing Index.json: ")) << text;
        EXPECT_TRUE(bank->getDBs().empty());
        EXPECT_FALSE(bank->load("Questions", -1));
        EXPECT_EQ(bank->getQuestion(Common::COLOR_GREEN), nullptr);
    }
}

TEST_F(BankFixture, StartUpCopiesEveryDatabaseToTheWritableFolder) {
    addPackageDb("Questions", fixture("Sample.json"));
    addPackageDb("QuestionsCine", makeDb({1, 1, 1, 1, 1, 1}, "cine"));
    QuizManager* bank = start();
    const std::string copy = Files::writableDir() + "/QuestionsCine.zip";
    EXPECT_EQ(bank->getPath("QuestionsCine"), copy);
    EXPECT_EQ(bank->getPath("Questions"), Files::writableDir() + "/Questions.zip");
    std::string a, b;
    ASSERT_TRUE(Files::readFile(copy, a));
    ASSERT_TRUE(Files::readFile(packageDir + "/questions/QuestionsCine.zip", b));
    EXPECT_EQ(a, b);

    // The next start replaces a stale copy with the package's database.
    ASSERT_TRUE(Files::writeAtomic(copy, "stale"));
    // Reset and getInstance together stand for a new start of the game.
    QuizManager::resetForTests();
    QuizManager::getInstance();
    ASSERT_TRUE(Files::readFile(copy, a));
    EXPECT_EQ(a, b);
}

TEST_F(BankFixture, DatabaseWhoseCopyFailsIsReadFromThePackage) {
    addPackageDb("Questions", fixture("Sample.json"));
    // A folder in the way of the copy: it cannot be written.
    fs::create_directories(Files::writableDir() + "/Questions.zip/inside");
    QuizManager* bank = start();
    // The path stays the one from the index, relative to the package, as there is no copy to point
    // to.
    EXPECT_EQ(bank->getPath("Questions"), "questions/Questions.zip");
    Log::Capture log;
    EXPECT_TRUE(bank->load("Questions", -1));
    EXPECT_TRUE(log.contains("Path " + packageDir + "/questions/Questions.zip"));
    EXPECT_EQ(bank->unreadCount(Common::COLOR_BLUE), 3u);
}

TEST_F(BankFixture, LoadLogsPathAndSizeAndNumbersPerColourAndPriority) {
    const std::string sample = fixture("Sample.json");
    addPackageDb("Questions", sample);
    addPackageDb("QuestionsCine", makeDb({2, 0, 1}, "cine"));
    QuizManager* bank = start();
    Log::Capture log;
    ASSERT_TRUE(bank->load("Questions", -1));
    EXPECT_TRUE(log.contains("Path " + Files::writableDir() + "/Questions.zip"));
    // The size is that of the JSON text inside the archive, not of the archive.
    EXPECT_TRUE(log.contains("Buffer Size " + std::to_string(sample.size())));
    ASSERT_TRUE(bank->load("Questions", -1)); // twice at the same priority: doubled, ids continue
    ASSERT_TRUE(bank->load("QuestionsCine", 7));

    const auto& green = bank->unreadStore().at(Common::COLOR_GREEN);
    // Sample.json has two green questions, so two loads give four, with ids 0 and 1 from the first
    // and 2 and 3 from the second.
    ASSERT_EQ(green.at(-1).size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(green.at(-1)[static_cast<size_t>(i)]->getQuestionId(), i);
        EXPECT_EQ(green.at(-1)[static_cast<size_t>(i)]->getQuestionPrio(), -1);
    }
    // Id 2 is the first question again: loading twice does not filter duplicates.
    EXPECT_EQ(green.at(-1)[2]->getQuestion(), green.at(-1)[0]->getQuestion());
    ASSERT_EQ(green.at(7).size(), 2u); // another priority numbers from 0 again
    EXPECT_EQ(green.at(7)[0]->getQuestionId(), 0);
    EXPECT_EQ(green.at(7)[1]->getQuestionId(), 1);
    EXPECT_EQ(bank->unreadStore().at(Common::COLOR_YELLOW).count(7), 0u); // empty array adds no entry
    // Three blue questions from each load of the sample and one from the other database.
    EXPECT_EQ(bank->unreadCount(Common::COLOR_BLUE), 7u);
}

TEST_F(BankFixture, BadDatabasesAreLoggedAndTheBankKeepsWhatItHad) {
    addPackageDb("Questions", fixture("Sample.json"));
    addPackageDb("QuestionsBad", fixture("Bad.json"));
    addPackageDb("QuestionsBroken", "[[{\"question\": ");
    // The third argument names the entry inside the archive. The bank looks for one named after
    // the database, so this load must fail.
    addPackageDb("QuestionsWrongEntry", fixture("Sample.json"), "questions.json");
    QuizManager* bank = start();
    // A damaged archive (here its copy) as well.
    ASSERT_TRUE(Files::writeAtomic(packageDir + "/questions/QuestionsZip.zip", "PK\3\4 not really"));
    // Added after start-up, so the bank registers it directly instead of finding it in the index.
    bank->addDB("QuestionsZip", "x", "questions/QuestionsZip.zip");
    ASSERT_TRUE(bank->load("Questions", -1));
    // Taken after a good load, to show below that the failing ones neither add nor remove
    // questions.
    const size_t before = bank->unreadCount(Common::COLOR_GREEN);

    Log::Capture log;
    EXPECT_FALSE(bank->load("QuestionsBroken", 3));
    EXPECT_TRUE(log.contains("Error parsing QuestionsBroken: "));
    EXPECT_FALSE(bank->load("QuestionsWrongEntry", 3));
    EXPECT_TRUE(log.contains("Zip entry QuestionsWrongEntry.json not found"));
    EXPECT_FALSE(bank->load("QuestionsZip", 3));
    EXPECT_FALSE(bank->load("NotInIndex", 3));
    EXPECT_TRUE(log.contains("Database NotInIndex is not in the index"));
    EXPECT_EQ(bank->unreadCount(Common::COLOR_GREEN), before);
    EXPECT_EQ(bank->unreadStore().at(Common::COLOR_GREEN).count(3), 0u);

    // Drops the lines of the failed loads, so the count below covers this load alone.
    log.clear();
    EXPECT_TRUE(bank->load("QuestionsBad", 3)); // the sound questions load
    EXPECT_EQ(log.count("Database QuestionsBad: 8 bad questions skipped, 3 colour arrays missing or unusable"), 1u);
    EXPECT_EQ(bank->unreadStore().at(Common::COLOR_GREEN).at(3).size(), 2u);
    // Ids number the questions that were loaded, not their places in the file. The second sound
    // green question gets id 1 although eight bad ones were skipped.
    EXPECT_EQ(bank->unreadStore().at(Common::COLOR_GREEN).at(3)[1]->getQuestionId(), 1);
}

TEST_F(BankFixture, MissingCopyFallsBackToThePackage) {
    addPackageDb("Questions", fixture("Sample.json"));
    QuizManager* bank = start();
    // The bank still holds the path of the copy, so the load has to notice that the file is gone
    // and turn to the package.
    fs::remove(Files::writableDir() + "/Questions.zip");
    EXPECT_TRUE(bank->load("Questions", -1));
    EXPECT_EQ(bank->unreadCount(Common::COLOR_BLUE), 3u);
}

TEST_F(BankFixture, UnloadAllEmptiesBothStores) {
    addPackageDb("Questions", fixture("Sample.json"));
    QuizManager* bank = start();
    ASSERT_TRUE(bank->load("Questions", -1));
    // Moves one question to the read store, so that both stores have content when unloadAll runs.
    ASSERT_NE(bank->getQuestion(Common::COLOR_BLUE), nullptr);
    bank->unloadAll();
    EXPECT_TRUE(bank->unreadStore().empty());
    EXPECT_TRUE(bank->readStore().empty());
    EXPECT_EQ(bank->getQuestion(Common::COLOR_BLUE), nullptr);
}

// Answers live in the question itself: empty options are no answers, and there are never more than three.
TEST(QuizQuestion, KeepsUpToThreeNonEmptyAnswersInOrder) {
    QuizManager::QuizQuestion q;
    // The empty text is ignored and takes no place, and "cuatro" is dropped because three answers
    // are already there.
    for (const char* a : {"uno", "", "dos", "tres", "cuatro"}) q.addAnswer(a);
    ASSERT_EQ(q.getAnswerCount(), 3u);
    EXPECT_EQ(q.getAnswer(0), "uno");
    EXPECT_EQ(q.getAnswer(1), "dos");
    EXPECT_EQ(q.getAnswer(2), "tres");
    EXPECT_EQ(q.getAnswer(3), "");
}

// The stores point into the arena: a question must stay where it was made however many follow it, and
// when its arena is adopted by another.
TEST(QuestionArena, QuestionsStayPutAsTheArenaGrowsAndIsAdopted) {
    QuizManager::QuestionArena made, bank;
    // Plain pointers taken while the arena grows, as the stores keep them; they are read again
    // after the adoption.
    std::vector<QuizManager::QuizQuestion*> seen;
    for (int i = 0; i < 3000; ++i) { // past several blocks, the largest included
        QuizManager::QuizQuestion* q = made.make();
        q->setQuestion("Pregunta número " + std::to_string(i) + " con texto largo");
        q->setQuestionId(i);
        seen.push_back(q);
    }
    // The adopting arena already has a question of its own, so adopting must add to it, not
    // replace it: 1 + 3000 = 3001.
    bank.make()->setQuestionId(-1);
    bank.adopt(std::move(made));
    // The adopted arena is left empty and no longer owns the questions.
    EXPECT_EQ(made.size(), 0u);
    EXPECT_EQ(bank.size(), 3001u);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(seen[static_cast<size_t>(i)]->getQuestionId(), i);
        ASSERT_EQ(seen[static_cast<size_t>(i)]->getQuestion(), "Pregunta número " + std::to_string(i) + " con texto largo");
    }
}
