// The settings store's whole start-up: a settings file and a last good copy from the input (either may
// be absent, the file may fail to read), then a session that changes a value and flushes. A file that
// could not be read is never written over; otherwise the change survives a restart, and a damaged file
// is kept aside byte for byte.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace {
std::string bytesOf(const std::string& path) {
    std::string out, why;
    return Files::readFile(path, out, Files::ReadLimits{}, why) == Files::ReadStatus::Ok ? out : "(none)";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        Log::setQuiet(true);
        Files::resetForTests();
        return true;
    }();
    (void)once;
    if (size < 2) return 0;
    // Byte 0: which files exist and whether reading the main file fails; byte 1: where the input splits.
    const unsigned mode = data[0];
    const size_t split = 2 + (size - 2) * data[1] / 255;
    const std::string mainText(reinterpret_cast<const char*>(data) + 2, split - 2);
    const std::string copyText(reinterpret_cast<const char*>(data) + split, size - split);

    const std::string dir = Files::writableDir();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
    const std::string main = dir + "/" + Settings::FILE_NAME;
    const std::string copy = dir + "/" + Settings::LAST_GOOD_NAME;
    const std::string aside = dir + "/" + Settings::DAMAGED_NAME;
    if ((mode & 1) && !Files::writeAtomic(main, mainText)) std::abort();
    if ((mode & 2) && !Files::writeAtomic(copy, copyText)) std::abort();
    if ((mode & 4) && !Files::writeAtomic(Files::tempPrefix(main) + "crash0", mainText)) std::abort();
    const std::string mainBefore = bytesOf(main), copyBefore = bytesOf(copy);

    if (mode & 8) {
        Files::setFaultHookForTests([](const char* call, const std::string& path) {
            return std::string(call) == "read" && path.size() >= 13 &&
                           path.compare(path.size() - 13, 13, Settings::FILE_NAME) == 0
                       ? EIO
                       : 0;
        });
    }
    Settings::resetForTests();
    Settings* s = Settings::getInstance();
    Files::setFaultHookForTests({});

    const std::string before = s->getString("VirtualCurrency", "(default)");
    s->setString("VirtualCurrency", before == "77" ? "78" : "77");
    const std::string wanted = s->getString("VirtualCurrency", "");
    const bool flushed = s->flush();
    if (s->isReadOnlySession()) {
        if (flushed || bytesOf(main) != mainBefore || bytesOf(copy) != copyBefore) std::abort();
    } else {
        if (!flushed) std::abort();
        std::string values, error;
        Settings::Map parsed;
        const bool mainWasGood = (mode & 1) && Settings::parse(mainText, parsed, error) &&
                                 mainText.size() <= Settings::MAX_FILE_BYTES;
        if ((mode & 1) && !mainWasGood && !(mode & 8) && bytesOf(aside) != mainText) std::abort();
        Settings::resetForTests();
        if (Settings::getInstance()->getString("VirtualCurrency", "") != wanted) std::abort();
    }
    if (std::filesystem::exists(Files::tempPrefix(main) + "crash0")) std::abort();
    Settings::resetForTests();
    return 0;
}
