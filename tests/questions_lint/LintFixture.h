#pragma once
// Small question databases written in the test, and the checker's report read back by place.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "tools/questions/QuestionLint.h"

namespace LintFixture {

struct Q {
    std::string question;
    std::string first;
    std::string second;
    std::string third;
    int correct = 0;
};

inline std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (static_cast<unsigned char>(ch) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(ch));
            out += buf;
            continue;
        }
        if (ch == '"' || ch == '\\') out.push_back('\\');
        out.push_back(ch);
    }
    return out + "\"";
}

inline std::string questionJson(const Q& q) {
    return "{\"question\": " + jsonString(q.question) + ", \"first_option\": " + jsonString(q.first) +
           ", \"second_option\": " + jsonString(q.second) + ", \"third_option\": " + jsonString(q.third) +
           ", \"correct_answer\": " + std::to_string(q.correct) + "}";
}

// Six colour arrays; colours beyond the given ones are empty. Raw entries are question objects
// written as JSON text, for the faults a Q cannot express.
inline std::string databaseJson(const std::vector<std::vector<std::string>>& raw) {
    std::string s = "[";
    for (size_t c = 0; c < 6; ++c) {
        s += c ? ", [" : "[";
        if (c < raw.size())
            for (size_t i = 0; i < raw[c].size(); ++i) s += (i ? ", " : "") + raw[c][i];
        s += "]";
    }
    return s + "]";
}

inline std::string databaseJson(const std::vector<std::vector<Q>>& colours) {
    std::vector<std::vector<std::string>> raw(colours.size());
    for (size_t c = 0; c < colours.size(); ++c)
        for (const auto& q : colours[c]) raw[c].push_back(questionJson(q));
    return databaseJson(raw);
}

inline QuestionLint::Database database(const std::string& id, const std::string& json) {
    QuestionLint::Database db;
    db.id = id;
    db.name = "Pack " + id;
    db.bytes = json;
    return db;
}

// Faults whose problem contains the text.
inline std::vector<QuestionLint::Fault> faultsAbout(const QuestionLint::Report& r, const std::string& text) {
    std::vector<QuestionLint::Fault> out;
    for (const auto& f : r.faults)
        if (f.problem.find(text) != std::string::npos) out.push_back(f);
    return out;
}

inline std::string allLines(const QuestionLint::Report& r) {
    std::string s;
    for (const auto& f : r.faults) s += f.line() + "\n";
    return s;
}

// A sound question with three answers.
inline Q sound(const std::string& question) { return {question, "Uruguay", "Brasil", "Italia", 0}; }

} // namespace LintFixture
