/*
 * Turns the achievement flags into the save file's text and back. parse starts from fresh, so a
 * title without a line stays not earned, and the sorted map gives serialize a fixed order, which
 * lets the manager compare its output with the text read.
 */
#include "achievements/WinClapFile.h"

#include "achievements/AchievementList.h"

namespace WinClapFile {

Flags fresh() {
    Flags flags;
    for (const auto& a : Achievements::LIST) flags[a.title] = false;
    return flags;
}

Flags parse(const std::string& text) {
    Flags flags = fresh();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string title = line.substr(0, eq);
        if (!Achievements::isKnownTitle(title)) continue;
        // Only the first character after "=" counts: "01" is not earned, "10" is. A repeated title
        // takes its last line.
        flags[title] = eq + 1 < line.size() && line[eq + 1] != '0';
    }
    return flags;
}

std::string serialize(const Flags& flags) {
    std::string out;
    for (const auto& [title, earned] : flags) out += title + "=" + (earned ? "1" : "0") + "\n";
    return out;
}

} // namespace WinClapFile
