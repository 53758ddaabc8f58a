// The streaming reader of question databases against the document-tree reading it replaced (kept here
// as the reference): for the fixtures, hand-made edge cases and thousands of damaged variants of them,
// both accept the same questions and name the same faults in the same order.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <random>
#include <string>

#include "BankFixture.h"
#include "engine/platform/JsonUtil.h"
#include "questions/QuestionDatabase.h"

namespace {

// The order matters twice: answers are added in it, and the first bad option in it is the one
// named.
const char* const OPTION_KEYS[3] = {"first_option", "second_option", "third_option"};

const rapidjson::Value* member(const rapidjson::Value& obj, const char* key) { return JsonUtil::findMember(obj, key); }

std::string text(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// Fills q from one question object; returns the problem, or an empty string when it is sound.
std::string readQuestion(const rapidjson::Value& v, QuizManager::QuizQuestion& q) {
    // The checks run in a fixed order and stop at the first problem, so a question yields at most
    // one fault. The streaming reader has to name the same one, whatever order the keys have in
    // the text.
    if (!v.IsObject()) return "not an object";
    const rapidjson::Value* question = member(v, "question");
    if (!question) return "missing \"question\"";
    if (!question->IsString()) return "\"question\" is not a string";
    q.setQuestion(text(*question));
    for (const char* key : OPTION_KEYS) {
        const rapidjson::Value* option = member(v, key);
        if (!option) return std::string("missing \"") + key + "\"";
        if (!option->IsString()) return std::string("\"") + key + "\" is not a string";
        // All three keys must be present, but addAnswer drops an empty text, so the answer count
        // can end below three.
        q.addAnswer(text(*option));
    }
    if (q.getAnswerCount() < 2) return "fewer than two non-empty options";
    const rapidjson::Value* correct = member(v, "correct_answer");
    if (!correct) return "missing \"correct_answer\"";
    // A number such as 1.0 or 2147483648 fails here, since it is not held as a 32-bit int; the
    // quoted "0" fails too.
    if (!correct->IsInt()) return "\"correct_answer\" is not an integer";
    int right = correct->GetInt();
    // The index counts the answers that were kept, not the option keys. With options "a", "b" and
    // "" there are two answers, so 0 and 1 pass and 2 is reported as outside its 2 answers.
    if (right < 0 || static_cast<unsigned int>(right) >= q.getAnswerCount()) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "\"correct_answer\" %d is outside its %u answers", right, q.getAnswerCount());
        return buf;
    }
    q.setRightAnswer(static_cast<unsigned int>(right));
    return {};
}

// Takes the text by value because parsing in place overwrites the buffer with the decoded strings,
// while the caller still needs its own copy for messages. Parsing stops at the first NUL, so
// "[[]]" followed by a NUL and more bytes reads as "[[]]". The iterative flag keeps deep nesting
// off the call stack.
QuestionDatabase::Result domParse(std::string bytes) {
    QuestionDatabase::Result result;
    rapidjson::Document doc;
    // In place: the strings of the tree point into bytes, which outlives the tree.
    doc.ParseInsitu<rapidjson::kParseIterativeFlag>(bytes.data());
    if (doc.HasParseError()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " (offset %zu)", doc.GetErrorOffset());
        result.error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + buf;
        return result;
    }
    if (!doc.IsArray()) {
        result.error = "the top level is not an array";
        return result;
    }
    // Runs over the colours, not over the array: "[]" gives six faults with index -1, and entries
    // after the sixth are ignored whatever they hold.
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
        if (static_cast<rapidjson::SizeType>(c) >= doc.Size()) {
            result.faults.push_back(QuestionDatabase::Fault{c, -1, "colour array missing"});
            continue;
        }
        const rapidjson::Value& list = doc[static_cast<rapidjson::SizeType>(c)];
        if (!list.IsArray()) {
            result.faults.push_back(QuestionDatabase::Fault{c, -1, "colour entry is not an array"});
            continue;
        }
        auto& out = result.questions[static_cast<size_t>(c)];
        out.reserve(list.Size());
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            // The question is made before it is known to be sound. A faulty one stays in the
            // arena, but no colour list points to it.
            QuizManager::QuizQuestion* q = result.arena.make();
            std::string problem = readQuestion(list[i], *q);
            if (!problem.empty()) {
                // The index is the position in the JSON array, so skipped questions still count
                // towards it.
                result.faults.push_back(QuestionDatabase::Fault{c, static_cast<int>(i), std::move(problem)});
                continue;
            }
            q->setColor(static_cast<Common::Color>(c));
            out.push_back(q);
        }
    }
    return result;
}


// Returns whether the text was read as a database (so callers can see the variants are not all broken).
bool expectSame(const std::string& json, const std::string& label) {
    const QuestionDatabase::Result want = domParse(json);
    const QuestionDatabase::Result got = QuestionDatabase::parse(std::string(json));
    // Both must agree on whether the text is a database, but the wording of the two errors is only
    // shown, not compared.
    EXPECT_EQ(got.parsed(), want.parsed()) << label << ": " << got.error << " / " << want.error << "\n" << json;
    if (!want.parsed() || !got.parsed()) return false;
    EXPECT_EQ(got.faults.size(), want.faults.size()) << label << "\n" << json;
    // Unequal sizes end the comparison, as the loop below would index past the shorter list. The
    // result is still true, because both readers accepted the text.
    if (got.faults.size() != want.faults.size()) return true;
    for (size_t i = 0; i < want.faults.size(); ++i) {
        EXPECT_EQ(got.faults[i].category, want.faults[i].category) << label << " fault " << i;
        EXPECT_EQ(got.faults[i].index, want.faults[i].index) << label << " fault " << i;
        EXPECT_EQ(got.faults[i].problem, want.faults[i].problem) << label << " fault " << i;
    }
    for (size_t c = 0; c < want.questions.size(); ++c) {
        EXPECT_EQ(got.questions[c].size(), want.questions[c].size()) << label << " colour " << c;
        if (got.questions[c].size() != want.questions[c].size()) return true;
        for (size_t i = 0; i < want.questions[c].size(); ++i) {
            const auto& g = *got.questions[c][i];
            const auto& w = *want.questions[c][i];
            EXPECT_EQ(g.getQuestion(), w.getQuestion()) << label;
            EXPECT_EQ(g.getAnswerCount(), w.getAnswerCount()) << label;
            // Stops here for the same reason, before answers are compared one by one.
            if (g.getAnswerCount() != w.getAnswerCount()) return true;
            for (unsigned int a = 0; a < w.getAnswerCount(); ++a) EXPECT_EQ(g.getAnswer(a), w.getAnswer(a)) << label;
            EXPECT_EQ(g.getRightAnswer(), w.getRightAnswer()) << label;
            EXPECT_EQ(g.getColor(), w.getColor()) << label;
        }
    }
    return true;
}

} // namespace

TEST_F(BankFixture, StreamingReaderAgreesWithTheTreeOnEdgeCases) {
    // The shared start of most cases: a question with two answers, as the third option is empty.
    // Only 0 and 1 are therefore valid for "correct_answer".
    const std::string q = "\"question\": \"¿Q?\", \"first_option\": \"a\", \"second_option\": \"b\", \"third_option\": \"\"";
    // Covers wrong top levels, too many colours, numbers at and past the int limits, repeated
    // keys, keys in unusual order, and keys nested in values that must be skipped. The last case
    // needs its explicit length of 12, or the string would end at the NUL.
    const std::string cases[] = {
        "[]", "[[], [], [], [], [], []]", "[[], [], [], [], [], [], [1, {\"x\": []}]]", "{}", "3", "\"x\"", "null",
        "[1, \"a\", {}, null, true, [[]]]",
        "[[{" + q + ", \"correct_answer\": 0}]]",
        "[[{" + q + ", \"correct_answer\": -0}]]",
        "[[{" + q + ", \"correct_answer\": 1.0}]]",
        "[[{" + q + ", \"correct_answer\": 2}]]",
        "[[{" + q + ", \"correct_answer\": -1}]]",
        "[[{" + q + ", \"correct_answer\": 2147483648}]]",
        "[[{" + q + ", \"correct_answer\": -2147483649}]]",
        "[[{" + q + ", \"correct_answer\": 18446744073709551615}]]",
        "[[{" + q + ", \"correct_answer\": \"0\"}]]",
        "[[{" + q + ", \"correct_answer\": 0, \"correct_answer\": 7}]]",
        "[[{" + q + ", \"correct_answer\": 9, \"correct_answer\": 0}]]",
        "[[{\"question\": 1, \"question\": \"dup\", \"first_option\": \"a\"}]]",
        "[[{\"question\": {\"question\": \"x\"}, \"first_option\": [\"a\"]}]]",
        "[[{\"first_option\": \"a\", \"question\": \"late\", \"extra\": {\"correct_answer\": 0}}]]",
        "[[{" + q + ", \"nested\": [{\"question\": \"inner\"}], \"correct_answer\": 1}], {\"a\": 1}, 5]",
        "[[{\"question\": \"q\\u0000x\", \"first_option\": \"\\\"a\\\"\", \"second_option\": \"\\u00e9\", \"third_option\": \"c\", \"correct_answer\": 2}]]",
        "[[{\"question\": \"q\", \"first_option\": \"\", \"second_option\": \"\", \"third_option\": \"c\", \"correct_answer\": 0}]]",
        std::string("[[]]\0garbage", 12),
    };
    for (size_t i = 0; i < std::size(cases); ++i) expectSame(cases[i], "case " + std::to_string(i));
}

TEST_F(BankFixture, StreamingReaderAgreesWithTheTreeOnDamagedDatabases) {
    const std::string sources[] = {fixture("Sample.json"), fixture("Bad.json")};
    // Characters with a meaning in JSON, including the letters of true, false and null, so that an
    // edit often changes the structure and not just a text. The draw below uses sizeof minus 1 to
    // leave out the terminating NUL.
    const char pieces[] = "[]{},:\"0123456789-.eE\\ antrufl";
    // The fixed seed gives the same variants in each run, so a failing one can be reproduced.
    // Adding or removing a draw changes all variants after it.
    std::mt19937 rng(17);
    int read = 0;
    for (const std::string& source : sources) {
        expectSame(source, "fixture");
        for (int n = 0; n < 3000; ++n) {
            std::string json = source;
            const int edits = 1 + static_cast<int>(rng() % 4);
            // Edits pile up on the same text. An erase can empty it, and the check for that keeps
            // the modulo below from dividing by zero.
            for (int e = 0; e < edits && !json.empty(); ++e) {
                const size_t at = rng() % json.size();
                const char c = pieces[rng() % (sizeof pieces - 1)];
                switch (rng() % 3) {
                // Removes one to eight bytes, fewer at the end of the text. Edits work on bytes,
                // so they can also split a multi-byte character.
                case 0: json.erase(at, 1 + rng() % 8); break;
                case 1: json.insert(at, 1, c); break;
                default: json[at] = c; break;
                }
            }
            // Adds one for each variant both readers accept as a database, out of 6000.
            read += expectSame(json, "variant " + std::to_string(n));
            // Stops at the first difference, so the output shows one offending text instead of
            // thousands.
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(read, 1000); // many damaged variants are still databases, with faults to compare
}
