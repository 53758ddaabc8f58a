#pragma once
// The test pictures of tests/engine_art/fixtures, shared by the folder's tests.

#include <cstdlib>
#include <string>

// Path of one of the folder's fixture files (the source tree comes from BRIVANTA_SOURCE_DIR).
inline std::string fixture(const std::string& file) {
    const char* src = std::getenv("BRIVANTA_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/engine_art/fixtures/" + file;
}
