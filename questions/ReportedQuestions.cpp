/*
 * Keeps question reports as lines of JSON: append serialises one report with toLine and syncs it
 * to disk, while read loads the whole file, splits it and passes each line that is not blank to
 * parseLine. Both ends rely on a line end separating reports and not occurring inside one, so
 * damage costs single lines and not the rest of the file. judge then compares a report with the
 * question as the current database has it, and standingName puts the result into words. No state
 * is held between calls except the file itself.
 */
#include "questions/ReportedQuestions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "account/Pack.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonUtil.h"
#include "engine/platform/Log.h"
#include "questions/QuizManager.h"

namespace ReportedQuestions {
namespace {

// A report larger than this is no report of ours: a damaged or foreign file.
constexpr size_t MAX_LINE_BYTES = 64 * 1024;
constexpr size_t MAX_FILE_BYTES = 32u << 20;

// write may take only part of the bytes, so the loop goes on from done until nothing is left. An
// interrupted call is retried; a return of 0 counts as failure, since repeating it could loop
// without progress.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// True when the file's last byte is not a line end (a torn line from a crash).
bool endsTorn(int fd) {
    struct stat st{};
    // An empty file has no last byte, and st_size - 1 would be a negative offset, so it counts as
    // not torn. A failed fstat does too, and the report is then written without a leading line
    // end.
    if (::fstat(fd, &st) != 0 || st.st_size == 0) return false;
    char last = '\n';
    return ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}

} // namespace

std::string defaultPath() { return Files::writablePath(FILE_NAME); }

std::string toLine(const Report& r) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    auto str = [&w](const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); };
    w.StartObject();
    w.Key("database");
    str(r.database);
    w.Key("category");
    w.Int(r.category);
    w.Key("id");
    w.Int(r.questionId);
    w.Key("question");
    str(r.question);
    w.Key("answers");
    w.StartArray();
    for (const auto& a : r.answers) str(a);
    w.EndArray();
    w.Key("marked");
    w.Int(r.marked);
    w.Key("chosen");
    w.Int(r.chosen);
    w.Key("time");
    w.Int64(r.time);
    w.EndObject();
    return buffer.GetString(); // the writer escapes control characters: never a line end inside
}

bool parseLine(const std::string& line, Report& out) {
    if (line.empty() || line.size() > MAX_LINE_BYTES) return false;
    rapidjson::Document doc;
    doc.Parse(line.data(), line.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    auto text = [&doc](const char* key, std::string& to) {
        const rapidjson::Value* v = JsonUtil::findMember(doc, key);
        if (!v || !v->IsString()) return false;
        to.assign(v->GetString(), v->GetStringLength());
        return true;
    };
    auto integer = [&doc](const char* key, int& to) {
        const rapidjson::Value* v = JsonUtil::findMember(doc, key);
        if (!v || !v->IsInt()) return false;
        to = v->GetInt();
        return true;
    };
    // Filled as a local and moved to out only after every check, so a refused line leaves the
    // caller's Report untouched.
    Report r;
    const rapidjson::Value* answers = JsonUtil::findMember(doc, "answers");
    if (!text("database", r.database) || !text("question", r.question) || !integer("category", r.category) ||
        !integer("id", r.questionId) || !integer("marked", r.marked) || !integer("chosen", r.chosen) || !answers ||
        !answers->IsArray())
        return false;
    for (const auto& a : answers->GetArray()) {
        if (!a.IsString()) return false;
        r.answers.emplace_back(a.GetString(), a.GetStringLength());
    }
    const int count = static_cast<int>(r.answers.size());
    // The indices are bounded by the answers actually read: with four answers, marked must be 0 to
    // 3 and chosen -1 to 3, where -1 is TIMED_OUT. An empty list is refused because no marked
    // index could be valid for it.
    if (r.database.empty() || count == 0 || r.marked < 0 || r.marked >= count || r.chosen < TIMED_OUT ||
        r.chosen >= count)
        return false;
    // The time is optional: when it is absent or not an integer, the report is still accepted and
    // keeps time 0.
    if (const rapidjson::Value* t = JsonUtil::findMember(doc, "time"); t && t->IsInt64()) r.time = t->GetInt64();
    out = std::move(r);
    return true;
}

bool append(const std::string& path, const Report& report) {
    if (path.empty()) return false;
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started with exec. O_RDWR is needed because
    // endsTorn reads through the same descriptor.
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        Log::print("The question report could not be opened (%s): %s", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Log::print("The question report is not a regular file: %s", path.c_str());
        ::close(fd);
        return false;
    }
    // Opened for reading too, to see whether the last line is torn. One write of the whole line: O_APPEND puts it at the end even with another writer.
    std::string bytes = endsTorn(fd) ? "\n" : "";
    bytes += toLine(report);
    bytes += '\n';
    // fsync runs only after a full write, so true means the system reported the line as flushed,
    // not merely buffered.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) Log::print("The question report could not be written (%s): %s", path.c_str(), std::strerror(errno));
    if (::close(fd) != 0) ok = false;
    return ok;
}

ReadResult read(const std::string& path) {
    ReadResult result;
    std::string bytes, why;
    Files::ReadLimits limits;
    limits.maxBytes = MAX_FILE_BYTES;
    Files::ReadStatus status = Files::readFile(path, bytes, limits, why);
    if (status == Files::ReadStatus::Missing) {
        result.missing = true;
        return result;
    }
    if (status != Files::ReadStatus::Ok) {
        Log::print("The question reports could not be read (%s): %s", path.c_str(), why.c_str());
        return result;
    }
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // A last line without a line end is still tried: for "a\nb" the second pass takes end as 3
        // and start becomes 4, which ends the loop.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        Report r;
        if (parseLine(line, r))
            result.reports.push_back(std::move(r));
        else
            ++result.skipped;
    }
    return result;
}

Verdict judge(const Report& r, bool databaseKnown, const QuizManager::QuizQuestion* q) {
    // Tested before q, since a null q would otherwise be taken for a question that has gone from a
    // known database.
    if (!databaseKnown) return {Standing::UnknownDatabase, {}};
    if (!q) return {Standing::Gone, {}};
    std::vector<std::string> changed;
    if (q->getQuestion() != r.question) changed.push_back("the question");
    // The counts are compared first and a difference skips the loop, so r.answers[i] stays within
    // bounds.
    bool answersChanged = q->getAnswerCount() != r.answers.size();
    for (unsigned int i = 0; !answersChanged && i < q->getAnswerCount(); ++i)
        answersChanged = q->getAnswer(i) != r.answers[i];
    if (answersChanged) changed.push_back("the answers");
    if (static_cast<int>(q->getRightAnswer()) != r.marked) changed.push_back("the marked answer");
    if (changed.empty()) return {Standing::Standing, {}};
    std::string detail;
    for (size_t i = 0; i < changed.size(); ++i) detail += (i ? ", " : "") + changed[i];
    return {Standing::Fixed, detail + " changed"};
}

const char* standingName(Standing s) {
    switch (s) {
    case Standing::Standing: return "still standing";
    case Standing::Fixed: return "fixed since";
    case Standing::Gone: return "gone from the database";
    case Standing::UnknownDatabase: return "unknown database";
    }
    return "";
}

std::string databaseForPriority(int priority) {
    if (priority == QuizManager::BASE_PRIORITY) return QuizManager::BASE_DB;
    for (int i = 0; i < Common::PACK_COUNT; ++i) {
        Common::Pack pack(i);
        if (pack.getPriority() == priority) return pack.getDB();
    }
    return {};
}

} // namespace ReportedQuestions
