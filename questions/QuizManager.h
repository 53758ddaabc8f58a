#pragma once
// The question bank: the registry of question databases (from Index.json), the copy of each database
// into the writable directory, the loading of databases into per-colour, per-priority question lists,
// the drawing of questions (highest priority first, random within it, no repeats until a colour is used
// up) and the record of asked questions kept in saved games.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ByteBuffer.h"
#include "foundation/Common.h"

class QuizManager {
public:
    class QuizQuestion {
    public:
        // A question offers at most this many answers (a database has three options).
        static constexpr unsigned int MAX_ANSWERS = 3;
        bool isRight(unsigned int index) const { return index == rightAnswer; }
        unsigned int getRightAnswer() const { return rightAnswer; }
        unsigned int getAnswerCount() const { return answerCount; }
        // Empty for an index beyond the answers.
        const std::string& getAnswer(unsigned int index) const;
        const std::string& getQuestion() const { return question; }
        Common::Color getColor() const { return color; }
        int getQuestionId() const { return questionId; }
        int getQuestionPrio() const { return questionPrio; }

        void setQuestion(std::string text) { question = std::move(text); }
        // An empty option is not an answer; past MAX_ANSWERS nothing is added.
        void addAnswer(std::string text);
        void setRightAnswer(unsigned int index) { rightAnswer = index; }
        void setColor(Common::Color c) { color = c; }
        void setQuestionId(int id) { questionId = id; }
        void setQuestionPrio(int prio) { questionPrio = prio; }

    private:
        int questionId = 0;
        int questionPrio = 0;
        // In the object itself: loading thousands of questions makes no allocation for the list.
        std::array<std::string, MAX_ANSWERS> answers;
        unsigned int answerCount = 0;
        std::string question;
        unsigned int rightAnswer = 0;
        Common::Color color = Common::COLOR_GREEN;
    };

    // Where questions live: made in blocks rather than with one allocation each, so that loading
    // thousands costs a few allocations. A question never moves once made; lists point into the blocks.
    // A parse result owns the questions it made until the bank adopts them, and the bank frees them all
    // in unloadAll().
    class QuestionArena {
    public:
        // A fresh, empty question owned by the arena.
        QuizQuestion* make();
        // Takes every question of the other arena (which is left empty); none of them moves.
        void adopt(QuestionArena&& other);
        void clear() { blocks_.clear(); }
        size_t size() const;

    private:
        // Each block is filled up to the room it was made with and never grows, so addresses stay put.
        std::vector<std::vector<QuizQuestion>> blocks_;
    };

    // Questions of the arena that holds them; a list owns none.
    using QuestionList = std::vector<QuizQuestion*>;
    // Colour -> priority (ascending, signed) -> questions in load order. The bank owns every question
    // of both stores, in its arena.
    using Store = std::map<Common::Color, std::map<int, QuestionList>>;

    static constexpr const char* INDEX_FILE = "Index.json";
    static constexpr const char* BASE_DB = "Questions";
    static constexpr int BASE_PRIORITY = -1;

    // The first call gives every pack its priority (on the first start), reads the index and copies
    // every database into the writable directory.
    static QuizManager* getInstance();
    // Forgets the bank; the next getInstance() starts over from the current package and writable folders.
    static void resetForTests();

    void loadIndex();
    // Registers a database of the package; a path that is absolute or climbs out of the package is refused.
    void addDB(const char* id, const char* name, const char* path);
    // Writes the archive bytes to <writable dir>/<id>.zip and, when that worked, registers that path.
    void addDB(const char* id, const char* name, const char* data, unsigned int length);
    void copyDBAndroid(const char* id);
    bool isValidFile(const char* path) const;
    std::string getName(const char* id) const;
    std::vector<std::string> getDBs() const;
    // The registered path of a database; empty when it is not registered.
    std::string getPath(const char* id) const;

    // Loads one database into the unread store; false when nothing could be loaded.
    bool load(const char* id, int prio);

    QuizQuestion* getQuestion(Common::Color color);
    QuizQuestion* selectRandom(Common::Color color);
    QuizQuestion* markQuestionRead(Common::Color color, int prio, int id);
    QuizQuestion* getQuestionId(Common::Color color, int id, int prio);

    void dump(Common::ByteBuffer* buffer) const;
    // Marks read what dump() wrote. False, with nothing marked, for a short or impossible record.
    bool load(Common::ByteBuffer* buffer);

    // Empties the store; the questions' memory goes with unloadAll().
    void deleteAll(Store& store);
    // Empties both stores and frees every question.
    void unloadAll();

    const Store& unreadStore() const { return unread_; }
    const Store& readStore() const { return read_; }
    // Questions of a colour in a store, over all priorities.
    size_t unreadCount(Common::Color color) const;
    size_t readCount(Common::Color color) const;

    ~QuizManager();

private:
    QuizManager() = default;
    void startUp();

    struct DbEntry {
        std::string name;
        std::string path;        // where the database is read from now
        std::string packagePath; // as the index gives it, inside the package
        std::string folder;      // copied: the writable folder the copy must lie in
        bool copied = false;     // path is the copy in the writable folder
    };
    std::map<std::string, DbEntry> registry_;
    // The bytes of the database being loaded; up to KEPT_BYTES of room stay for the next one.
    std::string scratch_;
    static constexpr size_t KEPT_BYTES = 4u << 20;
    QuestionArena arena_; // every question of both stores
    Store unread_;
    Store read_;
};
