#pragma once
// Whole-file reads for the art and font loaders (package files, read once at load time).
#include <fstream>
#include <sstream>
#include <string>

namespace ArtFiles {

inline bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

} // namespace ArtFiles
