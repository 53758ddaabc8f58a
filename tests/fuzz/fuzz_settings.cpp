// The settings file: any bytes either are refused or give values that are written and read back
// unchanged, so a flush never turns a loaded store into something else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Settings::Map values;
    std::string error;
    if (!Settings::parse(text, values, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    Settings::Map again;
    if (!Settings::parse(Settings::serialize(values), again, error)) std::abort();
    if (again != values) std::abort();
    return 0;
}
