#pragma once
// Paths into the source tree (BRIVANTA_SOURCE_DIR) shared by the folder's tests: its test pictures in
// tests/engine_art/fixtures and the game's own art sources.

#include <cstdlib>
#include <string>

// Path of a file of the source tree, given relative to its root.
inline std::string sourcePath(const std::string& relative) {
    const char* src = std::getenv("BRIVANTA_SOURCE_DIR");
    return std::string(src ? src : ".") + "/" + relative;
}

// Path of one of the folder's fixture files.
inline std::string fixture(const std::string& file) { return sourcePath("tests/engine_art/fixtures/" + file); }
