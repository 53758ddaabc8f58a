/*
 * Turns each event into a JSON line stamped in UTC and hands it to an AppendFile, which does the
 * writing and size keeping. record() checks both off switches on every call, so a changed setting
 * applies from the next event.
 */
#include "platform/desktop/AnalyticsLog.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Utf8.h"
#include "platform/desktop/AppendFile.h"

// file_ is built from path_, so path_ must stay declared first.
AnalyticsLog::AnalyticsLog(std::string path, size_t maxBytes)
    : path_(std::move(path)), file_(std::make_unique<AppendFile>(path_, maxBytes)) {}

AnalyticsLog::~AnalyticsLog() = default;

std::string AnalyticsLog::line(const std::string& name, const std::string& value, std::time_t when) {
    std::tm tm{};
    gmtime_r(&when, &tm);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &tm);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    auto text = [&w](const std::string& s) {
        std::string clean = s;
        // One bad byte costs the text all its non-ASCII characters, valid ones too, but the line
        // stays valid UTF-8: "a" followed by a lone 0xC3 becomes "a?".
        if (!Utf8::isValid(clean))
            for (char& c : clean)
                if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        w.String(clean.data(), static_cast<rapidjson::SizeType>(clean.size()));
    };
    w.StartObject();
    w.Key("time");
    w.String(time);
    w.Key("name");
    text(name);
    w.Key("value");
    text(value);
    w.EndObject();
    return out.GetString();
}

bool AnalyticsLog::record(const std::string& name, const std::string& value, std::time_t when) {
    if (disabled_ || !Settings::getInstance()->getBool(ENABLED_KEY, true)) return false;
    if (file_->append(line(name, value, when))) return true;
    // Only the first failure is logged; later events still try the file.
    if (!reportedFailure_) {
        Log::print("Analytics: %s could not be written (%s); events are not kept", path_.c_str(),
                   std::strerror(file_->lastError()));
        reportedFailure_ = true;
    }
    return false;
}
