/*
 * Turns the index text into usable entries and a list of faults, so a bad entry costs only itself.
 * Text that is not JSON, or whose top level is not an array, sets error and leaves both lists
 * empty. Otherwise entries are checked in file order, which keeps the faults of one entry next to
 * each other.
 */
#include "questions/QuestionIndex.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/platform/Files.h"
#include "engine/platform/JsonUtil.h"

namespace QuestionIndex {

Result parse(const std::string& text) {
    Result result;
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deeply nested input cannot exhaust the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        result.error = rapidjson::GetParseError_En(doc.GetParseError());
        result.syntaxError = true;
        result.errorOffset = doc.GetErrorOffset();
        return result;
    }
    if (!doc.IsArray()) {
        result.error = "the top level is not an array";
        return result;
    }
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        const rapidjson::Value& e = doc[i];
        if (!e.IsObject()) {
            result.faults.push_back({i, "is not an object"});
            continue;
        }
        bool complete = true;
        auto member = [&](const char* key, std::string& out) {
            const rapidjson::Value* v = JsonUtil::findMember(e, key);
            if (!v || !v->IsString()) {
                result.faults.push_back({i, v ? std::string("\"") + key + "\" is not a string"
                                              : std::string("lacks \"") + key + "\""});
                complete = false;
                return;
            }
            out.assign(v->GetString(), v->GetStringLength());
        };
        Entry entry{i, {}, {}, {}};
        member("id", entry.id);
        member("name", entry.name);
        member("path", entry.path);
        // Checked only after all three lookups, so an entry lacking both name and path reports two
        // faults, not just the first.
        if (!complete) continue;
        // The identifier names the copy in the writable directory, so it must be a plain file name.
        if (!Files::isPlainName(entry.id)) {
            result.faults.push_back({i, "has the unusable identifier \"" + entry.id + "\""});
            continue;
        }
        result.entries.push_back(std::move(entry));
    }
    return result;
}

} // namespace QuestionIndex
