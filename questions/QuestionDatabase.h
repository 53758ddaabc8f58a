#pragma once
// Parsing of one question database (the JSON entry of its zip archive) into questions by colour, with
// every fault found on the way. The bank loads through it, and the question linter reads each database
// through it so both agree on what is accepted.
#include <array>
#include <string>
#include <vector>

#include "questions/QuizManager.h"

namespace QuestionDatabase {

struct Fault {
    int category; // colour 0-5
    int index;    // position within the colour's array; -1 when the whole colour array is at fault
    std::string problem;
};

struct Result {
    // Set when the bytes are not a question database at all (a JSON error, or no top-level array);
    // then nothing else is filled in.
    std::string error;
    // Questions that passed, per colour in file order, with text, answers, right answer and colour set.
    // They live in arena (the bank adopts it).
    std::array<QuizManager::QuestionList, Common::CATEGORY_COUNT> questions;
    QuizManager::QuestionArena arena;
    // Questions (or colour arrays) that were skipped, and why.
    std::vector<Fault> faults;

    bool parsed() const { return error.empty(); }
    size_t questionCount() const;
    // Questions skipped, not counting whole colour arrays that are missing or not arrays.
    size_t skippedQuestions() const;
};

// Parses the bytes in place (they are consumed). Nesting deeper than a database ever is (64 levels) is
// an error, so deep nesting cannot exhaust the stack.
Result parse(std::string&& bytes);
inline Result parse(const char* data, size_t size) { return parse(std::string(data, size)); }

} // namespace QuestionDatabase
