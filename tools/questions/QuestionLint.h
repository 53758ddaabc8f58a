#pragma once
// The question checker: reads every database of the package's Index.json through the game's loader
// and reports each fault on its own line naming the database, the category and the question.
#include <array>
#include <string>
#include <vector>

#include "foundation/Common.h"

class SpellCheck;
class TextFit;

namespace QuestionLint {

// Category names by Common::Color, as the writers know them.
extern const char* const CATEGORY_NAMES[Common::CATEGORY_COUNT];

struct Fault {
    std::string database;
    int category = -1;    // -1: the database as a whole
    int index = -1;       // position in the category's array; -1: the category as a whole
    std::string question; // the question text when known
    std::string problem;

    // "Questions deportes #12 "¿Quién…": duplicate option "Brasil"".
    std::string line() const;
};

// One database as listed by the index, with the bytes of its JSON entry.
struct Database {
    std::string id;
    std::string name;
    std::string bytes;
    std::string readError; // set when the database could not be read; bytes are then empty
};

struct Package {
    std::vector<Database> databases; // in index order
    std::vector<Fault> faults;       // problems of the index itself
};

// Reads Index.json and the named entry of every listed zip from the package directory (Files), as the
// bank does. A listed database that cannot be read is kept with its readError.
Package readPackage();

// The checks beyond the structure; each one is skipped when left null.
struct Checks {
    SpellCheck* spelling = nullptr;
    const TextFit* question = nullptr;
    const TextFit* answer = nullptr;
};

struct Counts {
    std::string database;
    bool read = false;
    std::array<size_t, Common::CATEGORY_COUNT> perCategory{};
    size_t total() const;
};

struct Report {
    std::vector<Fault> faults;
    std::vector<Counts> counts; // one per database, in the order given
};

// Checks every database; duplicates are looked for across all of them.
Report lint(const std::vector<Database>& databases, const Checks& checks);

// One line: the questions per category of every database, then the totals and the number of faults.
std::string summaryLine(const std::vector<Counts>& counts, size_t faults);

} // namespace QuestionLint
