#pragma once
// The engine's key-value settings store: bool, int, float and text values with a default on read,
// kept in memory and written by flush() as one JSON file in the writable directory. The file is replaced
// atomically and the previous good copy is kept beside it, so a damaged file never wipes the player's
// coins or switches: it is set aside, logged, and the last good copy (or the defaults) is used.
#include <map>
#include <mutex>
#include <string>
#include <variant>

class Settings {
public:
    static constexpr const char* FILE_NAME = "settings.json";
    static constexpr const char* LAST_GOOD_NAME = "settings.last-good.json";
    static constexpr const char* DAMAGED_NAME = "settings.damaged.json";

    static Settings* getInstance();
    // Drops the in-memory store; the next getInstance() reads the file of the current writable directory.
    static void resetForTests();

    bool getBool(const std::string& key, bool def) const;
    int getInt(const std::string& key, int def) const;
    float getFloat(const std::string& key, float def) const;
    std::string getString(const std::string& key, const std::string& def) const;
    bool has(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // Writes the store when it changed since the last flush; false (and a log line) if it could not.
    bool flush();

    // A store that no longer writes to the disk: flush only marks it clean.
    // For simulations and benchmarks, whose values are thrown away and which must not measure the disk.
    void setMemoryOnly(bool on);
    bool isMemoryOnly() const;

    using Value = std::variant<bool, int, float, std::string>;
    using Map = std::map<std::string, Value>;

    // The file format, shared with the fuzz target and tools. parse() fills out and returns true only for
    // a JSON object; members of other types are skipped. error receives the parser's message.
    static bool parse(const std::string& text, Map& out, std::string& error);
    static std::string serialize(const Map& values);

private:
    Settings();
    void loadFromDisk();
    bool tryLoad(const std::string& path, Map& out, std::string& text, std::string& error) const;

    mutable std::mutex mutex_;
    Map values_;
    std::string lastGoodText_; // the bytes of the file now on disk, when it is known to be good
    bool dirty_ = false;
    bool memoryOnly_ = false;
};
