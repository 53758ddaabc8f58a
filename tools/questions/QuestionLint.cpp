/*
 * Reads the question databases named by the package's index and collects their faults as data
 * instead of stopping at the first. readPackage turns the index into Database records, keeping a
 * read failure inside the record; lint then passes them to one Checker, which parses each
 * database, checks its questions and fills a shared Report. Because that Checker remembers the
 * questions it has seen, a repeat is found across databases as well as within one. Fault::line and
 * summaryLine turn the results into text.
 */
#include "tools/questions/QuestionLint.h"

#include <set>
#include <unordered_map>

#include "engine/platform/Files.h"
#include "questions/QuestionDatabase.h"
#include "questions/QuestionIndex.h"
#include "questions/QuizManager.h"
#include "tools/questions/QuestionText.h"
#include "tools/questions/SpellCheck.h"
#include "tools/questions/TextFit.h"

namespace QuestionLint {

// Indexed directly by category number, so the order here has to follow those numbers.
const char* const CATEGORY_NAMES[Common::CATEGORY_COUNT] = {"deportes", "naturaleza", "geografia",
                                                            "espectaculos", "artes", "cambalache"};

namespace {

constexpr size_t EXCERPT_CHARS = 60;
// A player who always answers "Sí" must not win: each database keeps the share of its yes/no
// questions whose right answer is "No" within this band (in per cent, both ends included).
constexpr size_t NO_SHARE_MIN = 40;
constexpr size_t NO_SHARE_MAX = 60;

// The two answers are "Sí" and "No", in either order; sets noIsRight when "No" is the right one.
bool isYesNo(const QuizManager::QuizQuestion& q, bool& noIsRight) {
    // The comparison is exact, so "Si" without its accent, or "sí" in lower case, doesn't make a
    // yes/no question.
    if (q.getAnswerCount() != 2) return false;
    const std::string& a = q.getAnswer(0);
    const std::string& b = q.getAnswer(1);
    bool yesFirst = a == "Sí" && b == "No";
    if (!yesFirst && !(a == "No" && b == "Sí")) return false;
    noIsRight = q.getAnswer(q.getRightAnswer()) == "No";
    return true;
}

// Parser faults may carry a category outside the valid range; they print as "?" instead of
// indexing past the table.
const char* categoryName(int c) { return Common::isCategory(c) ? CATEGORY_NAMES[c] : "?"; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

struct Place {
    std::string database;
    int category;
    int index;
};

std::string placeName(const Place& p) {
    return p.database + " " + categoryName(p.category) + " #" + std::to_string(p.index);
}

std::string answerName(unsigned int a) { return "answer " + std::to_string(a + 1); }

// Holds the state of one lint run. It keeps references to the checks and the report, so both must
// outlive it, and using a fresh Checker per database would lose the repeats between databases.
class Checker {
public:
    Checker(const Checks& checks, Report& report) : checks_(checks), report_(report) {}

    // Checks one database and adds exactly one Counts entry on each path, including the early
    // returns, so that report_.counts stays in step with the databases given. An entry left with
    // read == false marks a database that couldn't be read or parsed.
    void database(const Database& db) {
        Counts counts;
        counts.database = db.id;
        if (!db.readError.empty()) {
            fault(db.id, -1, -1, {}, db.readError);
            report_.counts.push_back(counts);
            return;
        }
        QuestionDatabase::Result parsed = QuestionDatabase::parse(std::string(db.bytes));
        if (!parsed.parsed()) {
            fault(db.id, -1, -1, {}, "not a question database: " + parsed.error);
            report_.counts.push_back(counts);
            return;
        }
        counts.read = true;
        for (const auto& f : parsed.faults) fault(db.id, f.category, f.index, {}, f.problem);
        // The parser keeps only sound questions; their positions in the file come from the skipped ones.
        std::array<std::set<int>, Common::CATEGORY_COUNT> skipped;
        // A set, because one question may have several faults and its position must be stepped
        // over just once. Faults without a valid category or index don't belong to a single
        // question and are left out.
        for (const auto& f : parsed.faults)
            if (Common::isCategory(f.category) && f.index >= 0) skipped[static_cast<size_t>(f.category)].insert(f.index);
        size_t yesNo = 0;
        size_t noRight = 0;
        for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
            const auto& list = parsed.questions[static_cast<size_t>(c)];
            counts.perCategory[static_cast<size_t>(c)] = list.size();
            // Rebuilds the position in the file from the position in the list. With position 1
            // skipped, the first sound question gets 0; the index then moves to 1, is pushed on to
            // 2, and the second sound question is reported as #2.
            int index = 0;
            for (const auto& q : list) {
                while (skipped[static_cast<size_t>(c)].count(index)) ++index;
                question(db.id, c, index, *q);
                bool no = false;
                if (isYesNo(*q, no)) {
                    ++yesNo;
                    noRight += no ? 1 : 0;
                    // The order is checked apart from the share: such a question still counts in
                    // yesNo and noRight.
                    if (q->getAnswer(0) != "Sí") fault(db.id, c, index, q->getQuestion(), "a yes/no question lists \"No\" first");
                }
                ++index;
            }
        }
        if (parsed.questionCount() == 0) fault(db.id, -1, -1, {}, "the database has no usable question");
        // Both sides are multiplied out, which avoids the rounding of an integer division. With 5
        // yes/no questions the bounds are 200 and 300: 2 right "No" answers give 200 and pass, 1
        // gives 100 and is reported. Without yes/no questions there is no share to judge.
        if (yesNo > 0 && (noRight * 100 < NO_SHARE_MIN * yesNo || noRight * 100 > NO_SHARE_MAX * yesNo))
            fault(db.id, -1, -1, {},
                  std::to_string(noRight) + " of its " + std::to_string(yesNo) +
                      " yes/no questions have \"No\" as the right answer; keep it between " +
                      std::to_string(NO_SHARE_MIN) + " % and " + std::to_string(NO_SHARE_MAX) + " %");
        report_.counts.push_back(counts);
    }

private:
    // Every fault of the Checker goes through here. An empty text is stored as it is, which makes
    // Fault::line leave the question out.
    void fault(const std::string& db, int c, int i, const std::string& text, std::string problem) {
        report_.faults.push_back({db, c, i, text.empty() ? text : QuestionText::excerpt(text, EXCERPT_CHARS),
                                  std::move(problem)});
    }

    // Runs the checks on one question independently of each other, so a single question can
    // produce several faults. The fit and spelling checks run only when their pointer in checks_
    // is set.
    void question(const std::string& db, int c, int i, const QuizManager::QuizQuestion& q) {
        const std::string& text = q.getQuestion();
        auto report = [&](std::string problem) { fault(db, c, i, text, std::move(problem)); };
        if (QuestionText::isBlank(text)) {
            report("empty question");
        } else {
            std::string key = QuestionText::compareKey(text);
            // emplace leaves an existing entry alone, so each later copy is reported against the
            // first place where the question appeared. The key ignores case, accents and
            // punctuation: "¿Quién ganó?" and "Quien gano" count as the same question.
            auto [it, fresh] = seen_.emplace(key, Place{db, c, i});
            if (!fresh) report("the same question as " + placeName(it->second));
        }

        std::vector<std::string> optionKeys;
        for (unsigned int a = 0; a < q.getAnswerCount(); ++a) {
            const std::string& answer = q.getAnswer(a);
            if (QuestionText::isBlank(answer)) {
                report(answerName(a) + " is blank");
                continue;
            }
            // Answers use a key that keeps punctuation, because it can be the only difference
            // between them: "+5" and "-5" stay distinct, while "Perú" and "peru" collide.
            std::string key = QuestionText::optionKey(answer);
            bool repeated = false;
            for (const auto& k : optionKeys) repeated = repeated || k == key;
            if (repeated) report("duplicate option " + quoted(answer));
            // The key is added even for a repeat, which does no harm: a third copy is reported
            // once, as the second was.
            optionKeys.push_back(std::move(key));
        }

        // A blank question has been reported above, so it isn't measured as well.
        if (checks_.question && !QuestionText::isBlank(text)) {
            TextFit::Result r = checks_.question->measure(text);
            // A word too wide for the box is reported in place of the line count, so one text
            // gives at most one fit fault.
            if (r.wordTooWide) report("the word " + quoted(r.wideWord) + " is wider than the question box");
            else if (!r.fits)
                report("the question takes " + std::to_string(r.lines) + " lines; its box holds " +
                       std::to_string(r.maxLines));
        }
        if (checks_.answer) {
            for (unsigned int a = 0; a < q.getAnswerCount(); ++a) {
                TextFit::Result r = checks_.answer->measure(q.getAnswer(a));
                if (r.wordTooWide)
                    report("the word " + quoted(r.wideWord) + " of " + answerName(a) + " is wider than the answer box");
                else if (!r.fits)
                    report(answerName(a) + " " + quoted(q.getAnswer(a)) + " takes " + std::to_string(r.lines) +
                           " lines; its box holds " + std::to_string(r.maxLines));
            }
        }

        if (checks_.spelling) {
            for (const auto& w : checks_.spelling->unknownWords(text)) report("unknown word " + quoted(w) + " in the question");
            for (unsigned int a = 0; a < q.getAnswerCount(); ++a)
                for (const auto& w : checks_.spelling->unknownWords(q.getAnswer(a)))
                    report("unknown word " + quoted(w) + " in " + answerName(a));
        }
    }

    const Checks& checks_;
    Report& report_;
    // Maps the comparison key of a question to the first place it was found, over all databases of
    // the run.
    std::unordered_map<std::string, Place> seen_;
};

} // namespace

// Leaves out the parts that are unknown: a negative category or index and an empty question add
// nothing. A fault of a whole database is therefore just its id, a colon and the problem.
std::string Fault::line() const {
    std::string s = database;
    if (category >= 0) s += std::string(" ") + categoryName(category);
    if (index >= 0) s += " #" + std::to_string(index);
    if (!question.empty()) {
        s += ' ';
        s += quoted(question);
    }
    return s + ": " + problem;
}

size_t Counts::total() const {
    size_t n = 0;
    for (size_t c : perCategory) n += c;
    return n;
}

// Separates two kinds of trouble. Problems of the index go to package.faults, while a listed
// database that can't be loaded stays in package.databases with readError set, and lint reports it
// later. If the index itself can't be read or parsed, the package comes back with that fault and
// no databases.
Package readPackage() {
    Package package;
    const char* index = QuizManager::INDEX_FILE;
    // Index faults carry the index file's name where other faults have a database id.
    auto indexFault = [&](std::string problem) { package.faults.push_back({index, -1, -1, {}, std::move(problem)}); };
    std::string text;
    if (!Files::readFile(Files::packagePath(index), text)) {
        indexFault("cannot be read from the package " + Files::packageDir());
        return package;
    }
    const QuestionIndex::Result entries = QuestionIndex::parse(text);
    if (!entries.parsed()) {
        indexFault(entries.syntaxError ? "does not parse: " + entries.error + " (offset " +
                                             std::to_string(entries.errorOffset) + ")"
                                       : entries.error);
        return package;
    }
    // Faulty entries don't end the reading; the entries that were accepted are still loaded below.
    for (const auto& fault : entries.faults)
        indexFault("entry " + std::to_string(fault.position) + " " + fault.problem);
    std::set<std::string> ids;
    for (const auto& e : entries.entries) {
        const std::string entryName = "entry " + std::to_string(e.position);
        Database db;
        db.id = e.id;
        db.name = e.name;
        const std::string& path = e.path;
        // The first entry with an id wins and later ones are dropped. Loading the same database
        // twice would make all its questions look like duplicates.
        if (!ids.insert(db.id).second) {
            indexFault(entryName + " lists " + db.id + " a second time");
            continue;
        }
        const std::string zip = Files::packagePath(path);
        // The tests go from path to file to entry, so the first that fails gives the most precise
        // message. An empty zip path means that the listed path was refused.
        if (zip.empty()) db.readError = "the path " + quoted(path) + " does not lie inside the package";
        else if (!Files::isValidFile(zip)) db.readError = "the database file " + path + " is missing";
        else if (!Files::readZipEntry(zip, db.id + ".json", db.bytes))
            db.readError = "the database file " + path + " has no readable entry " + db.id + ".json";
        package.databases.push_back(std::move(db));
    }
    return package;
}

Report lint(const std::vector<Database>& databases, const Checks& checks) {
    Report report;
    // The Checker writes straight into report, and the databases are visited in the order given,
    // so that order decides which copy of a repeated question counts as the first.
    Checker checker(checks, report);
    for (const auto& db : databases) checker.database(db);
    return report;
}

std::string summaryLine(const std::vector<Counts>& counts, size_t faults) {
    std::string s = "questions per category (";
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) s += std::string(c ? "/" : "") + CATEGORY_NAMES[c];
    s += "):";
    size_t total = 0;
    if (counts.empty()) s += " none";
    for (size_t i = 0; i < counts.size(); ++i) {
        s += (i ? ", " : " ") + counts[i].database + " ";
        // An unread database shows "unread" instead of zeros and adds nothing to the question
        // total, but it still counts in the number of databases.
        if (!counts[i].read) {
            s += "unread";
            continue;
        }
        for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
            if (c) s += '/';
            s += std::to_string(counts[i].perCategory[static_cast<size_t>(c)]);
        }
        total += counts[i].total();
    }
    s += "; " + std::to_string(counts.size()) + " databases, " + std::to_string(total) + " questions, " +
         std::to_string(faults) + (faults == 1 ? " fault" : " faults");
    return s;
}

} // namespace QuestionLint
