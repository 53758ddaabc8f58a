#include "questions/QuestionDatabase.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace QuestionDatabase {
namespace {

// Far deeper than any database (three levels). Refusing deeper nesting bounds the recursion of the
// parser, so no text can exhaust the stack.
constexpr int MAX_DEPTH = 64;

enum Key { KEY_QUESTION, KEY_FIRST, KEY_SECOND, KEY_THIRD, KEY_CORRECT, KEY_COUNT };
const char* const KEY_NAMES[KEY_COUNT] = {"question", "first_option", "second_option", "third_option",
                                          "correct_answer"};

// The member a key names, or -1. Compared at lengths known here, so each comparison is a few word
// compares rather than a call: every key of every question passes through.
int keyOf(const char* s, rapidjson::SizeType n) {
    switch (n) {
    case 8:
        return std::memcmp(s, "question", 8) == 0 ? KEY_QUESTION : -1;
    case 12:
        if (std::memcmp(s, "first_option", 12) == 0) return KEY_FIRST;
        return std::memcmp(s, "third_option", 12) == 0 ? KEY_THIRD : -1;
    case 13:
        return std::memcmp(s, "second_option", 13) == 0 ? KEY_SECOND : -1;
    case 14:
        return std::memcmp(s, "correct_answer", 14) == 0 ? KEY_CORRECT : -1;
    default:
        return -1;
    }
}

// One member of a question object as the parser met it: the first of its name counts.
struct Member {
    enum Kind { ABSENT, STRING, INT, OTHER } kind = ABSENT;
    const char* text = nullptr; // STRING: in the parsed bytes
    rapidjson::SizeType length = 0;
    int value = 0; // INT
};

// Reads the questions as the parser goes (no document tree): every event lands in the container it
// belongs to, and a question object is judged when it closes, its checks in the order below.
class Collector {
public:
    explicit Collector(Result& out) : out_(out) {}

    bool Null() { return scalar(Member{Member::OTHER}); }
    bool Bool(bool) { return scalar(Member{Member::OTHER}); }
    bool Int(int i) { return number(true, i); }
    bool Uint(unsigned u) { return number(u <= static_cast<unsigned>(INT_MAX), static_cast<int>(u)); }
    bool Int64(int64_t i) { return number(i >= INT_MIN && i <= INT_MAX, static_cast<int>(i)); }
    bool Uint64(uint64_t u) { return number(u <= static_cast<uint64_t>(INT_MAX), static_cast<int>(u)); }
    bool Double(double) { return scalar(Member{Member::OTHER}); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return scalar(Member{Member::OTHER}); }
    bool String(const char* s, rapidjson::SizeType n, bool) { return scalar(Member{Member::STRING, s, n, 0}); }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        const int k = keyOf(s, n);
        key_ = k >= 0 && members_[k].kind == Member::ABSENT ? k : -1;
        return true;
    }
    bool StartObject() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(false); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    bool tooDeep() const { return tooDeep_; }
    bool rootIsArray() const { return rootIsArray_; }
    size_t colourEntries() const { return rootEntries_; }

private:
    // What an open container is to the reading: the list of colours, one colour's questions, a
    // question, or anything else (skipped).
    enum Role { COLOURS, QUESTIONS, QUESTION, SKIPPED };
    struct Open {
        Role role;
        int colour = -1;
        int index = -1; // QUESTION: its place in the colour's array
        int next = 0;   // COLOURS and QUESTIONS: the index of the next element
    };

    bool scalar(const Member& m) {
        // Most values are members of a question: they go straight to it (what land() would do).
        if (!stack_.empty() && stack_.back().role == QUESTION) {
            if (key_ >= 0) members_[key_] = m;
            key_ = -1;
            return true;
        }
        land(m, false, false);
        return true;
    }
    bool number(bool isInt, int value) { return scalar(isInt ? Member{Member::INT, nullptr, 0, value} : Member{Member::OTHER}); }

    // Where a value lands: as a member of the open question (kept when it is one that is read), or
    // as an element of the open container. Returns what a container value opens as.
    Open land(const Member& m, bool container, bool object) {
        if (stack_.empty()) {
            rootIsArray_ = container && !object;
            return Open{rootIsArray_ ? COLOURS : SKIPPED};
        }
        Open& parent = stack_.back();
        if (parent.role == QUESTION) {
            if (key_ >= 0) members_[key_] = m;
            key_ = -1;
            return Open{SKIPPED};
        }
        if (parent.role == SKIPPED) return Open{SKIPPED};
        const int index = parent.next++;
        if (parent.role == COLOURS) {
            ++rootEntries_;
            if (index >= Common::CATEGORY_COUNT) return Open{SKIPPED}; // entries past the colours are not read
            if (container && !object) return Open{QUESTIONS, index};
            out_.faults.push_back({index, -1, "colour entry is not an array"});
            return Open{SKIPPED};
        }
        if (container && object) return Open{QUESTION, parent.colour, index};
        out_.faults.push_back({parent.colour, index, "not an object"});
        return Open{SKIPPED};
    }

    bool open(bool object) {
        if (stack_.size() >= static_cast<size_t>(MAX_DEPTH)) {
            tooDeep_ = true;
            return false;
        }
        const Open o = land(Member{Member::OTHER}, true, object);
        if (o.role == QUESTION) {
            for (auto& m : members_) m = Member{};
            key_ = -1;
        }
        stack_.push_back(o);
        return true;
    }
    bool close() {
        const Open o = stack_.back();
        stack_.pop_back();
        if (o.role == QUESTION) finishQuestion(o.colour, o.index);
        return true;
    }

    // The checks of one question, in this order; the first that fails names the fault.
    void finishQuestion(int colour, int index) {
        auto fault = [&](std::string problem) { out_.faults.push_back({colour, index, std::move(problem)}); };
        const Member& question = members_[KEY_QUESTION];
        if (question.kind == Member::ABSENT) return fault("missing \"question\"");
        if (question.kind != Member::STRING) return fault("\"question\" is not a string");
        unsigned int answers = 0;
        for (int k = KEY_FIRST; k <= KEY_THIRD; ++k) {
            const Member& option = members_[k];
            if (option.kind == Member::ABSENT) return fault(std::string("missing \"") + KEY_NAMES[k] + "\"");
            if (option.kind != Member::STRING) return fault(std::string("\"") + KEY_NAMES[k] + "\" is not a string");
            if (option.length > 0) ++answers;
        }
        if (answers < 2) return fault("fewer than two non-empty options");
        const Member& correct = members_[KEY_CORRECT];
        if (correct.kind == Member::ABSENT) return fault("missing \"correct_answer\"");
        if (correct.kind != Member::INT) return fault("\"correct_answer\" is not an integer");
        if (correct.value < 0 || static_cast<unsigned int>(correct.value) >= answers) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "\"correct_answer\" %d is outside its %u answers", correct.value, answers);
            return fault(buf);
        }
        QuizManager::QuizQuestion* q = out_.arena.make();
        q->setQuestion(std::string(question.text, question.length));
        for (int k = KEY_FIRST; k <= KEY_THIRD; ++k) q->addAnswer(std::string(members_[k].text, members_[k].length));
        q->setRightAnswer(static_cast<unsigned int>(correct.value));
        q->setColor(static_cast<Common::Color>(colour));
        out_.questions[static_cast<size_t>(colour)].push_back(q);
    }

    Result& out_;
    std::vector<Open> stack_;
    Member members_[KEY_COUNT];
    int key_ = -1; // the member whose value comes next, when it is one that is read
    size_t rootEntries_ = 0;
    bool rootIsArray_ = false;
    bool tooDeep_ = false;
};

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
    Collector collector(result);
    rapidjson::Reader reader;
    // In place: the strings the collector keeps point into bytes until the questions copy them.
    rapidjson::InsituStringStream in(bytes.data());
    const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseInsituFlag>(in, collector);
    if (parsed.IsError() || !collector.rootIsArray()) {
        Result failed;
        if (parsed.IsError()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " (offset %zu)", parsed.Offset());
            failed.error = collector.tooDeep() ? "nested deeper than " + std::to_string(MAX_DEPTH) + " levels"
                                               : std::string(rapidjson::GetParseError_En(parsed.Code()));
            failed.error += buf;
        } else {
            failed.error = "the top level is not an array";
        }
        return failed;
    }
    for (size_t c = collector.colourEntries(); c < Common::CATEGORY_COUNT; ++c)
        result.faults.push_back({static_cast<int>(c), -1, "colour array missing"});
    return result;
}

} // namespace QuestionDatabase
