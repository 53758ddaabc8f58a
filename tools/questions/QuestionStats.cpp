/*
 * Counts the questions of one database and where their right answers stand, and prints the figures
 * for the writers. compute parses the bytes and sorts the questions into two spreads by number of
 * answers; format prints them, and add sums the figures of several databases. A read or parse
 * failure travels in the error field, which format prints in place of the figures.
 */
#include "tools/questions/QuestionStats.h"

#include <cstdio>

#include "questions/QuestionDatabase.h"

namespace QuestionStats {
namespace {

// An empty whole gives 0.0% instead of a division by zero, so a database without questions can
// still be printed.
std::string percent(size_t part, size_t whole) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return buf;
}

// Builds three slash-separated lists side by side. With 10 of 40 questions and rightAt 4 and 6,
// two places give "10 (25.0% of the questions); right answer 1st/2nd: 4/6 (40.0%/60.0%)". places
// must not exceed 3, the size of ordinals and rightAt.
std::string spreadLine(const char* label, const Spread& s, size_t places, size_t total) {
    static const char* const ordinals[3] = {"1st", "2nd", "3rd"};
    std::string line = std::string("  ") + label + ": " + std::to_string(s.questions) + " (" + percent(s.questions, total) +
                       " of the questions); right answer ";
    std::string counts, shares;
    for (size_t p = 0; p < places; ++p) {
        line += std::string(p ? "/" : "") + ordinals[p];
        if (p) {
            counts += '/';
            shares += '/';
        }
        counts += std::to_string(s.rightAt[p]);
        shares += percent(s.rightAt[p], s.questions);
    }
    return line + ": " + counts + " (" + shares + ")\n";
}

} // namespace

// Sums only the figures. The id, name and error of this object stay as they are, so a caller can
// name a total itself.
void DatabaseStats::add(const DatabaseStats& other) {
    for (size_t c = 0; c < perCategory.size(); ++c) perCategory[c] += other.perCategory[c];
    for (size_t p = 0; p < 3; ++p) {
        twoAnswers.rightAt[p] += other.twoAnswers.rightAt[p];
        threeAnswers.rightAt[p] += other.threeAnswers.rightAt[p];
    }
    twoAnswers.questions += other.twoAnswers.questions;
    threeAnswers.questions += other.threeAnswers.questions;
    skipped += other.skipped;
}

// On failure only id, name and error are set and the counts stay zero.
DatabaseStats compute(const QuestionLint::Database& db) {
    DatabaseStats stats;
    stats.id = db.id;
    stats.name = db.name;
    if (!db.readError.empty()) {
        stats.error = db.readError;
        return stats;
    }
    QuestionDatabase::Result parsed = QuestionDatabase::parse(std::string(db.bytes));
    if (!parsed.parsed()) {
        stats.error = "not a question database: " + parsed.error;
        return stats;
    }
    stats.skipped = parsed.skippedQuestions();
    for (size_t c = 0; c < parsed.questions.size(); ++c) {
        stats.perCategory[c] = parsed.questions[c].size();
        for (const auto& q : parsed.questions[c]) {
            // The choice is between exactly two answers and any other number.
            Spread& s = q->getAnswerCount() == 2 ? stats.twoAnswers : stats.threeAnswers;
            ++s.questions;
            // rightAt has three slots; a position beyond them would still count in questions but
            // in no slot.
            if (q->getRightAnswer() < 3) ++s.rightAt[q->getRightAnswer()];
        }
    }
    return stats;
}

// Figures are printed only when error is empty.
std::string format(const DatabaseStats& stats) {
    std::string out = stats.id;
    if (!stats.name.empty()) out += " (" + stats.name + ")";
    if (!stats.error.empty()) return out + ": " + stats.error + "\n";
    out += ": " + std::to_string(stats.total()) + " questions;";
    for (size_t c = 0; c < stats.perCategory.size(); ++c)
        out += std::string(c ? ", " : " ") + QuestionLint::CATEGORY_NAMES[c] + " " + std::to_string(stats.perCategory[c]);
    if (stats.skipped) out += "; " + std::to_string(stats.skipped) + " refused by the loader";
    out += "\n";
    // The two spreads together make up total(), so their shares of the questions add up to 100%
    // apart from rounding.
    out += spreadLine("two answers", stats.twoAnswers, 2, stats.total());
    out += spreadLine("three answers", stats.threeAnswers, 3, stats.total());
    return out;
}

} // namespace QuestionStats
