#pragma once
// Questions a player marked as doubtful ("¿Pregunta errónea?"): one JSON object per line, appended to
// reported-questions.jsonl in the writable directory. The file is append-only, so a crash can leave a
// torn last line: a new report starts on a line of its own, and readers skip lines that do not parse.
// Nothing leaves the machine.
#include <string>
#include <vector>

#include "questions/QuizManager.h"

namespace ReportedQuestions {

constexpr const char* FILE_NAME = "reported-questions.jsonl";
constexpr int TIMED_OUT = -1; // `chosen` when the clock ran out

struct Report {
    std::string database; // the database id, e.g. "Questions" or "QuestionsCine"
    int category = 0;     // Common::Color
    int questionId = 0;
    std::string question;
    std::vector<std::string> answers;
    int marked = 0;          // the answer the database marks right
    int chosen = TIMED_OUT;  // the player's answer
    long long time = 0;      // seconds since 1970, when it was reported
};

// <writable dir>/reported-questions.jsonl.
std::string defaultPath();
// The report as one line of JSON, without the line end.
std::string toLine(const Report& report);
// False for a line that is not a whole report (torn, damaged, wrong types, indices outside the answers).
bool parseLine(const std::string& line, Report& out);

// Appends the report as one line to the file at path (created if missing), in one write; if the file
// ends in a torn line, the report goes on the next line. False (logged) when it could not be written.
bool append(const std::string& path, const Report& report);

struct ReadResult {
    std::vector<Report> reports; // in file order
    int skipped = 0;             // lines that did not parse (blank lines are not counted)
    bool missing = false;        // there is no file
};
// Reads every whole report of the file; never fails on damage, only counts it.
ReadResult read(const std::string& path);

// A report against the database as it is now.
enum class Standing {
    Standing,        // the question reads as reported: still to be looked at
    Fixed,           // its text, answers or marked answer changed since
    Gone,            // the database no longer has a question with that id in that category
    UnknownDatabase, // no such database in the package
};
struct Verdict {
    Standing standing = Standing::Standing;
    std::string detail; // what changed, for Fixed
};
// `current` is the question with the report's category and id in the current database, or null.
Verdict judge(const Report& report, bool databaseKnown, const QuizManager::QuizQuestion* current);
const char* standingName(Standing standing);

// The database id of the questions loaded at a priority (the base database or a pack's), or empty.
std::string databaseForPriority(int priority);

} // namespace ReportedQuestions
