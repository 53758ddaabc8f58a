#include "questions/QuestionDatabase.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>

#include "engine/platform/JsonUtil.h"

namespace QuestionDatabase {
namespace {

const char* const OPTION_KEYS[3] = {"first_option", "second_option", "third_option"};

const rapidjson::Value* member(const rapidjson::Value& obj, const char* key) { return JsonUtil::findMember(obj, key); }

std::string text(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// Fills q from one question object; returns the problem, or an empty string when it is sound.
std::string readQuestion(const rapidjson::Value& v, QuizManager::QuizQuestion& q) {
    if (!v.IsObject()) return "not an object";
    const rapidjson::Value* question = member(v, "question");
    if (!question) return "missing \"question\"";
    if (!question->IsString()) return "\"question\" is not a string";
    q.setQuestion(text(*question));
    for (const char* key : OPTION_KEYS) {
        const rapidjson::Value* option = member(v, key);
        if (!option) return std::string("missing \"") + key + "\"";
        if (!option->IsString()) return std::string("\"") + key + "\" is not a string";
        q.addAnswer(text(*option));
    }
    if (q.getAnswerCount() < 2) return "fewer than two non-empty options";
    const rapidjson::Value* correct = member(v, "correct_answer");
    if (!correct) return "missing \"correct_answer\"";
    if (!correct->IsInt()) return "\"correct_answer\" is not an integer";
    int right = correct->GetInt();
    if (right < 0 || static_cast<unsigned int>(right) >= q.getAnswerCount()) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "\"correct_answer\" %d is outside its %u answers", right, q.getAnswerCount());
        return buf;
    }
    q.setRightAnswer(static_cast<unsigned int>(right));
    return {};
}

} // namespace

size_t Result::questionCount() const {
    size_t n = 0;
    for (const auto& list : questions) n += list.size();
    return n;
}

size_t Result::skippedQuestions() const {
    size_t n = 0;
    for (const auto& f : faults)
        if (f.index >= 0) ++n;
    return n;
}

Result parse(std::string&& bytes) {
    Result result;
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
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
        if (static_cast<rapidjson::SizeType>(c) >= doc.Size()) {
            result.faults.push_back({c, -1, "colour array missing"});
            continue;
        }
        const rapidjson::Value& list = doc[static_cast<rapidjson::SizeType>(c)];
        if (!list.IsArray()) {
            result.faults.push_back({c, -1, "colour entry is not an array"});
            continue;
        }
        auto& out = result.questions[static_cast<size_t>(c)];
        out.reserve(list.Size());
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            auto q = std::make_unique<QuizManager::QuizQuestion>();
            std::string problem = readQuestion(list[i], *q);
            if (!problem.empty()) {
                result.faults.push_back({c, static_cast<int>(i), std::move(problem)});
                continue;
            }
            q->setColor(static_cast<Common::Color>(c));
            out.push_back(std::move(q));
        }
    }
    return result;
}

} // namespace QuestionDatabase
