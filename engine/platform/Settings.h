#pragma once
// The engine's key-value settings store: bool, int, float and text values with a default on read,
// kept in memory and written by flush() as one JSON file in the writable directory. The file is replaced
// atomically and the previous good copy is kept beside it, so a damaged file never wipes the player's
// coins or switches: it is set aside, logged, and the last good copy (or the defaults) is used. The file
// carries a CRC-32 of its content, so a flipped bit anywhere is seen as damage; files written before the
// check existed (no checksum member) are still read. A file that is there but cannot be read is never
// written over: the session then runs in memory (isReadOnlySession).
#include <map>
#include <mutex>
#include <string>
#include <variant>

class Settings {
public:
    static constexpr const char* FILE_NAME = "settings.json";
    static constexpr const char* LAST_GOOD_NAME = "settings.last-good.json";
    static constexpr const char* DAMAGED_NAME = "settings.damaged.json";
    // The member holding the checksum: 8 hex digits, the CRC-32 of the file's other members as serialize
    // writes them. A key the game never uses (no setting starts with "#").
    static constexpr const char* CHECKSUM_KEY = "#crc32";
    // Far beyond what the game stores; larger files or values are refused so they cannot be kept and
    // rewritten on every coin.
    static constexpr size_t MAX_FILE_BYTES = 1u << 20;
    static constexpr size_t MAX_VALUE_BYTES = 64u << 10;

    static Settings* getInstance();
    // Drops the in-memory store; the next getInstance() reads the file of the current writable directory.
    static void resetForTests();

    bool getBool(const std::string& key, bool def) const;
    int getInt(const std::string& key, int def) const;
    float getFloat(const std::string& key, float def) const;
    std::string getString(const std::string& key, const std::string& def) const;
    // A whole number kept as text (the coin balance), also when the file holds it as a JSON number;
    // any other type is logged and def returned.
    std::string getNumberText(const std::string& key, const std::string& def) const;
    bool has(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    // A value over MAX_VALUE_BYTES is refused with a log line; the old value stays.
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // Writes the store when it changed since the last flush; false (and a log line) if it could not.
    // In a read-only session it writes nothing and returns false without a line (logged once at start).
    bool flush();

    // True when the settings file (or its last good copy) was there but could not be read: it is left
    // as it is and nothing is written this session. For the screens, to tell the player once.
    bool isReadOnlySession() const;
    // Why, in English (for the log and a later message); empty when the session writes normally.
    std::string readOnlyReason() const;

    // A store that no longer writes to the disk: flush only marks it clean.
    // For simulations and benchmarks, whose values are thrown away and which must not measure the disk.
    void setMemoryOnly(bool on);
    bool isMemoryOnly() const;

    using Value = std::variant<bool, int, float, std::string>;
    using Map = std::map<std::string, Value>;

    // The file format, shared with the fuzz target and tools. parse() fills out and returns true only for
    // a JSON object whose checksum member, when present, matches; members of other types are skipped and
    // integers beyond 32 bits are kept as their digits. error receives the reason for a refusal.
    static bool parse(const std::string& text, Map& out, std::string& error);
    // The whole file, checksum first. Non-finite floats are left out (they read back as the default).
    static std::string serialize(const Map& values);

private:
    Settings();
    void loadFromDisk();
    void startReadOnly(const std::string& reason, const std::string& lastGood);
    void keepValues(Map&& values, const std::string& path);

    mutable std::mutex mutex_;
    Map values_;
    std::string lastGoodText_; // the bytes of the file now on disk, when it is known to be good
    bool dirty_ = false;
    bool memoryOnly_ = false;
    std::string readOnlyReason_; // set when a file was there but could not be read
};
