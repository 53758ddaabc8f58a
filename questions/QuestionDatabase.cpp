#include "questions/QuestionDatabase.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <string>

#include "engine/platform/JsonUtil.h"

namespace QuestionDatabase {
namespace {

// Far deeper than any database (three levels). Refusing deeper nesting bounds the recursion of the
// parser, so no text can exhaust the stack; the recursive parser is markedly faster than the iterative one.
constexpr int MAX_DEPTH = 64;

// Hands every event on to the document, refusing containers nested deeper than MAX_DEPTH.
template <typename Handler>
struct DepthLimited {
    Handler& to;
    int depth = 0;
    bool tooDeep = false;
    bool Null() { return to.Null(); }
    bool Bool(bool b) { return to.Bool(b); }
    bool Int(int i) { return to.Int(i); }
    bool Uint(unsigned i) { return to.Uint(i); }
    bool Int64(int64_t i) { return to.Int64(i); }
    bool Uint64(uint64_t i) { return to.Uint64(i); }
    bool Double(double d) { return to.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return to.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return to.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return to.Key(s, n, copy); }
    bool StartObject() { return enter() && to.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return --depth, to.EndObject(n); }
    bool StartArray() { return enter() && to.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return --depth, to.EndArray(n); }
    bool enter() {
        tooDeep = ++depth > MAX_DEPTH;
        return !tooDeep;
    }
};

// Fills a document from the text in place (the strings of the tree point into it).
struct InsituParse {
    char* text;
    rapidjson::ParseResult result;
    bool tooDeep = false;
    template <typename Document>
    bool operator()(Document& doc) {
        DepthLimited<Document> limited{doc};
        rapidjson::Reader reader;
        rapidjson::InsituStringStream in(text);
        result = reader.Parse<rapidjson::kParseInsituFlag>(in, limited);
        tooDeep = limited.tooDeep;
        return !result.IsError();
    }
};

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
    InsituParse parse{bytes.data(), {}};
    doc.Populate(parse);
    if (parse.result.IsError()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " (offset %zu)", parse.result.Offset());
        result.error = parse.tooDeep ? "nested deeper than " + std::to_string(MAX_DEPTH) + " levels"
                                     : std::string(rapidjson::GetParseError_En(parse.result.Code()));
        result.error += buf;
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
