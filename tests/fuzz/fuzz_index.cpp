// Index.json as the bank starts from it: the parser's verdict must be consistent, and whatever the
// index says, every database the bank registers names a file inside the package.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "questions/QuestionIndex.h"
#include "questions/QuizManager.h"

namespace {
void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    Log::setQuiet(true);
    Files::resetForTests();
    Files::setPackageDir(Files::writableDir() + "/package");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const QuestionIndex::Result index = QuestionIndex::parse(text);
    if (!index.parsed() && (!index.entries.empty() || !index.faults.empty())) std::abort();
    unsigned int last = 0;
    for (const auto& e : index.entries) {
        if (!Files::isPlainName(e.id) || (&e != &index.entries.front() && e.position <= last)) std::abort();
        last = e.position;
    }
    for (const auto& f : index.faults)
        if (f.problem.empty()) std::abort();

    // The bank's start-up from this index (the databases it lists are not there: nothing is copied).
    const std::string package = Files::packageDir();
    std::filesystem::create_directories(package);
    if (!Files::writeAtomic(package + "/" + QuizManager::INDEX_FILE, text)) std::abort();
    QuizManager::resetForTests();
    Settings::resetForTests();
    Settings::getInstance()->setMemoryOnly(true);
    QuizManager* bank = QuizManager::getInstance();
    for (const std::string& id : bank->getDBs()) {
        const std::string path = bank->getPath(id.c_str());
        if (!Files::isRelativeInside(path) || !Files::isPlainName(id)) std::abort();
    }
    QuizManager::resetForTests();
    return 0;
}
