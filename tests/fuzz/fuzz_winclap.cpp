// "winclap.bin" as the achievements read it: whatever the bytes, the result holds exactly the fourteen
// known titles, and writing it back gives a clean file that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "achievements/AchievementList.h"
#include "achievements/WinClapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const WinClapFile::Flags flags = WinClapFile::parse(text);
    if (flags.size() != static_cast<size_t>(Achievements::ACHIEVEMENT_COUNT)) std::abort();
    for (const auto& [title, earned] : flags)
        if (!Achievements::isKnownTitle(title)) std::abort();
    const std::string clean = WinClapFile::serialize(flags);
    if (WinClapFile::parse(clean) != flags || WinClapFile::serialize(WinClapFile::parse(clean)) != clean) std::abort();
    return 0;
}
