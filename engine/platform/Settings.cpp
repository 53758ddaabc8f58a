#include "engine/platform/Settings.h"

#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/platform/Crc32.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonUtil.h"
#include "engine/platform/Log.h"

namespace {
std::unique_ptr<Settings> g_instance;
std::mutex g_instanceMutex;

template <typename T>
const T* lookup(const Settings::Map& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}
} // namespace

namespace {
// Makes the file now in force the last good copy. A hard link costs no write: its bytes are already on
// disk, and the folder sync of the write that follows makes the new name durable. Where links are not
// possible (the file is missing, or the file system has none) the known bytes are written instead.
bool keepAsLastGood(const std::string& main, const std::string& lastGood, const std::string& text) {
    const std::string link = Files::tempPrefix(lastGood) + "link00"; // cleaned up like any stale temp
    ::unlink(link.c_str());
    if (::link(main.c_str(), link.c_str()) == 0) {
        if (std::rename(link.c_str(), lastGood.c_str()) == 0) return true;
        ::unlink(link.c_str());
    }
    return Files::writeAtomic(lastGood, text);
}
} // namespace

Settings* Settings::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance.reset(new Settings());
    return g_instance.get();
}

void Settings::resetForTests() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_instance.reset();
}

Settings::Settings() { loadFromDisk(); }

void Settings::setMemoryOnly(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    memoryOnly_ = on;
}

bool Settings::isMemoryOnly() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memoryOnly_;
}

bool Settings::isReadOnlySession() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !readOnlyReason_.empty();
}

std::string Settings::readOnlyReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return readOnlyReason_;
}

namespace {
template <typename Writer>
void writeMembers(Writer& w, const Settings::Map& values) {
    for (const auto& [key, value] : values) {
        if (key == Settings::CHECKSUM_KEY) continue;
        const float* f = std::get_if<float>(&value);
        if (f && !std::isfinite(*f)) continue; // JSON has no infinity; absent reads back as the default
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        if (const bool* b = std::get_if<bool>(&value)) w.Bool(*b);
        else if (const int* i = std::get_if<int>(&value)) w.Int(*i);
        else if (f) {
            // The shortest text that reads back as the same float (0.4, not 0.4000000059604645); a decimal
            // point keeps it a float on reading.
            char num[64];
            auto res = std::to_chars(num, num + sizeof num - 2, *f);
            std::string text(num, res.ptr);
            if (text.find_first_of(".eE") == std::string::npos) text += ".0";
            w.RawValue(text.data(), text.size(), rapidjson::kNumberType);
        } else {
            const auto& s = std::get<std::string>(value);
            w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        }
    }
}

// The bytes the checksum covers: every member but the checksum, in the writer's order and layout.
std::string canonical(const Settings::Map& values) {
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 2);
    w.StartObject();
    writeMembers(w, values);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

std::string checksumText(const Settings::Map& values) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(Crc32::of(canonical(values))));
    return hex;
}
} // namespace

bool Settings::parse(const std::string& text, Map& out, std::string& error) {
    out.clear();
    rapidjson::Document doc;
    // Iterative parsing: nesting depth cannot exhaust the stack.
    // Text is kept as stored, whatever its encoding, exactly as the writer below passes it through.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        char where[64];
        std::snprintf(where, sizeof where, " at offset %zu", doc.GetErrorOffset());
        error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + where;
        return false;
    }
    if (!doc.IsObject()) {
        error = "the top level is not an object";
        return false;
    }
    const rapidjson::Value* checksum = nullptr;
    JsonUtil::forEachMember(doc, [&out, &checksum](const rapidjson::Value& name, const rapidjson::Value& v) {
        std::string key(name.GetString(), name.GetStringLength());
        if (key == CHECKSUM_KEY) {
            checksum = &v;
            return;
        }
        if (v.IsBool()) out[key] = v.GetBool();
        else if (v.IsInt()) out[key] = v.GetInt();
        else if (v.IsInt64() || v.IsUint64()) {
            // Never written by us, but a balance typed in by hand must not read as nothing.
            out[key] = v.IsInt64() ? std::to_string(v.GetInt64()) : std::to_string(v.GetUint64());
        } else if (v.IsDouble()) {
            double d = v.GetDouble();
            if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) out[key] = static_cast<float>(d);
        } else if (v.IsString()) out[key] = std::string(v.GetString(), v.GetStringLength());
        // Anything else (null, arrays, objects) was never written by us: skipped.
    });
    if (checksum) {
        const std::string stored = checksum->IsString() ? std::string(checksum->GetString()) : std::string();
        if (stored != checksumText(out)) {
            out.clear();
            error = "its checksum does not match its content";
            return false;
        }
    }
    return true;
}

std::string Settings::serialize(const Map& values) {
    const std::string sum = checksumText(values);
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key(CHECKSUM_KEY);
    w.String(sum.c_str());
    writeMembers(w, values);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

void Settings::keepValues(Map&& values, const std::string& path) {
    size_t dropped = 0;
    for (auto it = values.begin(); it != values.end();) {
        const std::string* text = std::get_if<std::string>(&it->second);
        if (text && text->size() > MAX_VALUE_BYTES) {
            it = values.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    if (dropped)
        Log::print("Settings file %s: %zu values over %zu bytes skipped", path.c_str(), dropped, MAX_VALUE_BYTES);
    values_ = std::move(values);
}

void Settings::startReadOnly(const std::string& reason, const std::string& lastGood) {
    readOnlyReason_ = reason;
    // The player's values still show when the copy is sound; it is not written either.
    std::string text, why;
    Map values;
    bool fromCopy = Files::readFile(lastGood, text, Files::ReadLimits{MAX_FILE_BYTES, Files::writableDir()}, why) ==
                        Files::ReadStatus::Ok &&
                    parse(text, values, why);
    if (fromCopy) keepValues(std::move(values), lastGood);
    Log::print("%s; nothing is written over it and this session's settings stay in memory%s", reason.c_str(),
               fromCopy ? " (starting from the last good copy)" : "");
}

void Settings::loadFromDisk() {
    const std::string main = Files::writablePath(FILE_NAME);
    const std::string lastGood = Files::writablePath(LAST_GOOD_NAME);
    // Temporary files left by a crash before their rename: the file they were meant to replace is intact.
    Files::removeStaleTemps(main);
    Files::removeStaleTemps(lastGood);

    // Inside the writable folder: a symlink to a file elsewhere is not ours to read or replace.
    const Files::ReadLimits limits{MAX_FILE_BYTES, Files::writableDir()};
    std::string text, why;
    Map values;
    Files::ReadStatus status = Files::readFile(main, text, limits, why);
    if (status == Files::ReadStatus::Ok) {
        if (parse(text, values, why)) {
            keepValues(std::move(values), main);
            lastGoodText_ = std::move(text);
            return;
        }
        // Only a file read whole that does not parse (or check) is damaged.
        const std::string aside = Files::writablePath(DAMAGED_NAME);
        if (!Files::renameFile(main, aside)) {
            const std::string err = std::strerror(errno);
            startReadOnly("Settings file " + main + " is damaged (" + why + ") and could not be set aside (" + err + ")",
                          lastGood);
            return;
        }
        Log::print("Settings file %s is damaged (%s); kept as %s", main.c_str(), why.c_str(), aside.c_str());
    } else if (status != Files::ReadStatus::Missing) {
        startReadOnly("Settings file " + main + " cannot be read (" + why + ")", lastGood);
        return;
    }

    status = Files::readFile(lastGood, text, limits, why);
    if (status == Files::ReadStatus::Missing) {
        values_.clear();
        return;
    }
    if (status != Files::ReadStatus::Ok) {
        readOnlyReason_ = "The last good settings copy " + lastGood + " cannot be read (" + why + ")";
        Log::print("%s; nothing is written over it and this session's settings stay in memory",
                   readOnlyReason_.c_str());
        values_.clear();
        return;
    }
    if (parse(text, values, why)) {
        Log::print("Settings restored from the last good copy %s", lastGood.c_str());
        keepValues(std::move(values), lastGood);
        // Written back on the next flush, so the main file exists again.
        dirty_ = true;
        return;
    }
    Log::print("The last good settings copy %s is damaged too (%s); using defaults", lastGood.c_str(), why.c_str());
    values_.clear();
}

bool Settings::getBool(const std::string& key, bool def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool* v = lookup<bool>(values_, key);
    return v ? *v : def;
}

int Settings::getInt(const std::string& key, int def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const int* v = lookup<int>(values_, key);
    return v ? *v : def;
}

float Settings::getFloat(const std::string& key, float def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (const float* v = lookup<float>(values_, key)) return *v;
    // A hand-edited "1" for a volume is still a number.
    if (const int* i = lookup<int>(values_, key)) return static_cast<float>(*i);
    return def;
}

std::string Settings::getString(const std::string& key, const std::string& def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* v = lookup<std::string>(values_, key);
    return v ? *v : def;
}

std::string Settings::getNumberText(const std::string& key, const std::string& def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (const std::string* text = std::get_if<std::string>(&it->second)) return *text;
    if (const int* i = std::get_if<int>(&it->second)) return std::to_string(*i);
    const float* f = std::get_if<float>(&it->second);
    if (f && *f >= 0.f && *f <= 16777216.f && std::floor(*f) == *f) return std::to_string(static_cast<long>(*f));
    Log::print("Setting %s holds %s where a whole number is expected; read as the default", key.c_str(),
               f ? "a fraction or a number out of range" : "true or false");
    return def;
}

bool Settings::has(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.count(key) > 0;
}

namespace {
template <typename T>
void store(Settings::Map& values, bool& dirty, const std::string& key, T value) {
    auto it = values.find(key);
    if (it != values.end()) {
        const T* old = std::get_if<T>(&it->second);
        if (old && *old == value) return;
        it->second = std::move(value);
    } else {
        values.emplace(key, std::move(value));
    }
    dirty = true;
}
} // namespace

void Settings::setBool(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    store(values_, dirty_, key, value);
}

void Settings::setInt(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    store(values_, dirty_, key, value);
}

void Settings::setFloat(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    store(values_, dirty_, key, value);
}

void Settings::setString(const std::string& key, const std::string& value) {
    if (value.size() > MAX_VALUE_BYTES) {
        Log::print("Setting %s refused: %zu bytes, more than the %zu allowed", key.c_str(), value.size(),
                   MAX_VALUE_BYTES);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    store(values_, dirty_, key, value);
}

void Settings::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (values_.erase(key)) dirty_ = true;
}

bool Settings::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dirty_) return true;
    if (memoryOnly_) {
        dirty_ = false;
        return true;
    }
    if (!readOnlyReason_.empty()) return false; // never over a file that could not be read
    const std::string main = Files::writablePath(FILE_NAME);
    const std::string lastGood = Files::writablePath(LAST_GOOD_NAME);
    std::string text = serialize(values_);
    // The file about to be replaced becomes the last good copy first; if writing the new one then fails
    // or is interrupted, both the old main file and its copy are intact.
    if (!lastGoodText_.empty() && lastGoodText_ != text && !keepAsLastGood(main, lastGood, lastGoodText_))
        Log::print("Cannot keep the last good settings copy %s", lastGood.c_str());
    if (!Files::writeAtomic(main, text)) {
        Log::print("Settings not saved");
        return false;
    }
    lastGoodText_ = std::move(text);
    dirty_ = false;
    return true;
}
