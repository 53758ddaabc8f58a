// Question databases as the bank reads them: a zip archive (when the bytes look like one) holding the
// JSON entry, or the JSON text itself. Whatever comes in, every question that passes must be sound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "questions/QuestionDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::setQuiet(true);
    std::string json(reinterpret_cast<const char*>(data), size);
    if (size >= 2 && data[0] == 'P' && data[1] == 'K' && !Files::readZipEntryFromMemory(data, size, "Questions.json", json))
        return 0;
    QuestionDatabase::Result db = QuestionDatabase::parse(std::move(json));
    if (!db.parsed()) {
        if (db.questionCount() != 0 || !db.faults.empty()) std::abort();
        return 0;
    }
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
        for (const auto& q : db.questions[static_cast<size_t>(c)]) {
            unsigned int n = q->getAnswerCount();
            if (n < 2 || n > 3 || q->getRightAnswer() >= n || q->getColor() != c) std::abort();
            for (unsigned int i = 0; i < n; ++i)
                if (q->getAnswer(i).empty()) std::abort();
        }
    }
    for (const auto& f : db.faults)
        if (f.category < 0 || f.category >= Common::CATEGORY_COUNT || f.problem.empty()) std::abort();
    return 0;
}
