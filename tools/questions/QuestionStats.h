#pragma once
// Figures of one question database for the writers: questions per category, how many have two
// answers, and where the right answer stands (for two- and three-answer questions apart), so that a
// player cannot do better than chance by always picking the same place.
#include <array>
#include <string>

#include "foundation/Common.h"
#include "tools/questions/QuestionLint.h"

namespace QuestionStats {

struct Spread {
    size_t questions = 0;
    std::array<size_t, 3> rightAt{}; // by 0-based position of the right answer
};

struct DatabaseStats {
    std::string id;
    std::string name;
    std::string error; // set when the database could not be read or parsed
    std::array<size_t, Common::CATEGORY_COUNT> perCategory{};
    Spread twoAnswers;
    Spread threeAnswers;
    size_t skipped = 0; // questions the loader refuses

    size_t total() const { return twoAnswers.questions + threeAnswers.questions; }
    void add(const DatabaseStats& other);
};

DatabaseStats compute(const QuestionLint::Database& db);

// A few lines: the header with the counts per category, then the two spreads.
std::string format(const DatabaseStats& stats);

} // namespace QuestionStats
