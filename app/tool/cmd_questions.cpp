// brivanta-tool questions: checks every question database of the package (lint), prints the figures
// the writers balance their databases by (stats), or lists the players' reports of doubtful questions
// against the databases as they are now (reported).
#include <cstdio>
#include <map>
#include <string>

#include "app/tool/ToolCommand.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "questions/QuestionDatabase.h"
#include "questions/ReportedQuestions.h"
#include "tools/questions/QuestionLint.h"
#include "tools/questions/QuestionStats.h"
#include "tools/questions/QuizBoxes.h"
#include "tools/questions/SpellCheck.h"

namespace {

// Returns 2, so a caller can end with "return usage()" and a wrong call stays distinct from the 1
// that lint gives for faults.
int usage() {
    std::fprintf(stderr,
                 "usage: brivanta-tool questions lint [--assets DIR] [--words DIR] [--dictionary BASE] [--window WxH]\n"
                 "       brivanta-tool questions stats [--assets DIR]\n"
                 "       brivanta-tool questions reported FILE [--assets DIR]\n"
                 "  --words DIR        the project's word lists (default: assets/questions/words of the source tree)\n"
                 "  --dictionary BASE  Hunspell dictionary without .aff/.dic (default: %s)\n"
                 "  --window WxH       window the text boxes are measured for (default: 960x640)\n",
                 SpellCheck::DEFAULT_DICTIONARY);
    return 2;
}

std::string wordFolder(const ToolArgs& args) {
    std::string dir;
    return toolFlag(args, "--words", dir) ? dir : SpellCheck::defaultWordFolder();
}

// The extra %c catches text left after the height: "960x640" gives two conversions and passes,
// while "960x640p" gives three and "960" gives one, so both are refused. Zero and negative sizes
// are refused too. On failure w and h keep the values they came with.
bool parseWindow(const std::string& text, float& w, float& h) {
    int wi = 0, hi = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &wi, &hi, &rest) != 2 || wi <= 0 || hi <= 0) return false;
    w = static_cast<float>(wi);
    h = static_cast<float>(hi);
    return true;
}

// The command line is applied before the read because it can change where the package is read
// from. Logging is switched back on afterwards whatever its state was before the call.
QuestionLint::Package readPackage(const ToolArgs& args) {
    Files::applyCommandLine(args);
    Log::setQuiet(true); // every problem comes back as a fault line
    QuestionLint::Package package = QuestionLint::readPackage();
    Log::setQuiet(false);
    return package;
}

// Set-up problems, read faults and lint findings add up in one count, and a count above zero gives
// exit status 1. A check that could not be set up therefore fails the run even when the databases
// show no fault.
int runLint(const ToolArgs& args) {
    float width = QuizBoxes::DESIGN_WIDTH, height = QuizBoxes::DESIGN_HEIGHT;
    std::string window;
    if (toolFlag(args, "--window", window) && !parseWindow(window, width, height)) return usage();
    std::string dictionary = SpellCheck::DEFAULT_DICTIONARY;
    toolFlag(args, "--dictionary", dictionary);

    QuestionLint::Package package = readPackage(args);
    size_t faults = 0;
    auto setupFault = [&](const std::string& problem) {
        std::printf("lint: %s\n", problem.c_str());
        ++faults;
    };

    // Holds plain pointers to spelling and to the parts of boxes, so both objects must live until
    // lint() has returned. A pointer is set only after its set-up succeeded.
    QuestionLint::Checks checks;
    SpellCheck spelling;
    std::string error;
    if (spelling.openDictionary(dictionary, error)) checks.spelling = &spelling;
    else setupFault(error + "; spelling not checked");
    if (checks.spelling) {
        // addWordLists reports a problem only through this string, so text left in it would be
        // counted as a fault.
        error.clear();
        spelling.addWordLists(wordFolder(args), error);
        if (!error.empty()) setupFault(error);
    }
    QuizBoxes boxes;
    error.clear();
    // The reason for a failure comes back in error and is printed once as a lint line below.
    Log::setQuiet(true);
    bool measured = boxes.open(width, height, error);
    Log::setQuiet(false);
    if (measured) {
        checks.question = &boxes.question();
        checks.answer = &boxes.answer();
    } else {
        setupFault(error + "; lengths not checked");
    }

    for (const auto& f : package.faults) std::printf("%s\n", f.line().c_str());
    faults += package.faults.size();
    QuestionLint::Report report = QuestionLint::lint(package.databases, checks);
    for (const auto& f : report.faults) std::printf("%s\n", f.line().c_str());
    faults += report.faults.size();
    std::printf("%s\n", QuestionLint::summaryLine(report.counts, faults).c_str());
    return faults ? 1 : 0;
}

// Package faults are printed here but don't affect the exit status: it is 0 as soon as one
// database could be computed, and 1 when none could.
int runStats(const ToolArgs& args) {
    QuestionLint::Package package = readPackage(args);
    for (const auto& f : package.faults) std::printf("%s\n", f.line().c_str());
    QuestionStats::DatabaseStats all;
    all.id = "all databases";
    size_t read = 0;
    for (const auto& db : package.databases) {
        QuestionStats::DatabaseStats stats = QuestionStats::compute(db);
        std::printf("%s", QuestionStats::format(stats).c_str());
        // A database with an error still prints its own block but stays out of the totals.
        if (stats.error.empty()) {
            all.add(stats);
            ++read;
        }
    }
    // With a single database the total would only repeat its figures.
    if (read > 1) std::printf("%s", QuestionStats::format(all).c_str());
    return read ? 0 : 1;
}

// One line per report: where it is, how it stands now, and what the player saw and chose.
int runReported(const ToolArgs& args) {
    // The file must come straight after "reported"; an option in its place is taken as a wrong
    // call.
    if (args.empty() || args[0].rfind("--", 0) == 0) return usage();
    const std::string file = args[0];
    ReportedQuestions::ReadResult reports = ReportedQuestions::read(file);
    if (reports.missing) {
        std::fprintf(stderr, "questions reported: %s does not exist\n", file.c_str());
        return 1;
    }
    QuestionLint::Package package = readPackage(ToolArgs(args.begin() + 1, args.end()));
    // Must outlive the loop over the reports, where current is taken from these question lists.
    // Parsing moves the bytes out of package.databases, so they can't be parsed from there again.
    std::map<std::string, QuestionDatabase::Result> databases;
    for (auto& db : package.databases)
        if (db.readError.empty()) databases[db.id] = QuestionDatabase::parse(std::move(db.bytes));
    std::map<ReportedQuestions::Standing, int> counts;
    for (const auto& r : reports.reports) {
        auto db = databases.find(r.database);
        const QuizManager::QuizQuestion* current = nullptr;
        // The category comes from the report, so its range is checked before it becomes an index;
        // -1 cast to size_t would be a huge number. If the database or category isn't found,
        // current stays null.
        if (db != databases.end() && r.category >= 0 && r.category < Common::CATEGORY_COUNT)
            for (const auto& q : db->second.questions[static_cast<size_t>(r.category)])
                if (q->getQuestionId() == r.questionId) current = q;
        // Whether the database was found is passed separately, since a null current alone can't
        // tell an unknown database from a question that is gone.
        ReportedQuestions::Verdict v = ReportedQuestions::judge(r, db != databases.end(), current);
        ++counts[v.standing];
        // With four answers, 3 gives the last one, while -1 or 4 gives the fixed text instead of
        // reading outside the list.
        auto answer = [&r](int i) { return i >= 0 && i < static_cast<int>(r.answers.size()) ? r.answers[static_cast<size_t>(i)] : std::string("(no answer: time ran out)"); };
        std::printf("%s #%d (category %d): %s%s%s\n  \"%s\"\n  marked \"%s\", chosen \"%s\"\n", r.database.c_str(),
                    r.questionId, r.category, ReportedQuestions::standingName(v.standing), v.detail.empty() ? "" : ": ",
                    v.detail.c_str(), r.question.c_str(), answer(r.marked).c_str(), answer(r.chosen).c_str());
    }
    using S = ReportedQuestions::Standing;
    // Indexing the map adds a zero for a standing that no report had, so all four figures can be
    // printed.
    std::printf("%zu reports: %d still standing, %d fixed since, %d gone, %d of unknown databases", reports.reports.size(),
                counts[S::Standing], counts[S::Fixed], counts[S::Gone], counts[S::UnknownDatabase]);
    if (reports.skipped) std::printf("; %d damaged lines skipped", reports.skipped);
    std::printf("\n");
    return 0;
}

// The subcommand's name is cut off before the rest is passed on, which is why runReported finds
// its file at args[0].
int run(const ToolArgs& args) {
    if (args.empty()) return usage();
    ToolArgs rest(args.begin() + 1, args.end());
    if (args[0] == "lint") return runLint(rest);
    if (args[0] == "stats") return runStats(rest);
    if (args[0] == "reported") return runReported(rest);
    return usage();
}

static ToolCommand cmd("questions", "check the question databases (lint), count them (stats) or list players' reports (reported)", &run);

} // namespace
