/*
 * Fills {{key}} placeholders in one pass from left to right, copying the text between them and
 * appending each value escaped. The search goes on in the template after the closing braces, so
 * braces inside a value are not expanded in turn.
 */
#include "engine/art/SvgTemplate.h"

namespace SvgTemplate {

std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {
// Strips spaces and tabs only, so "{{ name }}" looks up "name", while a line break would stay part
// of the key.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}
} // namespace

bool fill(const std::string& text, const std::map<std::string, std::string>& params, std::string& out,
          std::string& missingKey) {
    out.clear();
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        size_t open = text.find("{{", pos);
        if (open == std::string::npos) break;
        size_t close = text.find("}}", open + 2);
        if (close == std::string::npos) break;
        out.append(text, pos, open - pos);
        std::string key = trim(text.substr(open + 2, close - open - 2));
        auto it = params.find(key);
        if (it == params.end()) {
            // At this point out already holds the text filled in before the missing key.
            missingKey = key;
            return false;
        }
        out += xmlEscape(it->second);
        pos = close + 2;
    }
    out.append(text, pos, std::string::npos);
    return true;
}

} // namespace SvgTemplate
