#pragma once
// Small question databases for the rules tests, built into a throw-away package folder, and the reset of
// every process-wide singleton so each test starts from a fresh state. Header-only so the fuzz target can
// use it too.
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "account/Pack.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "foundation/EventManager.h"
#include "online/NetState.h"
#include "questions/QuizManager.h"
#include "rules/Game.h"
#include "rules/GameSaves.h"

namespace Fixture {

struct Database {
    std::string id;
    int perColor = 4;                                  // questions of each colour
    unsigned int colors = Common::ALL_COLORS_MASK;     // colours that have questions at all
};

// Question i of colour c has 2 answers when i is odd and 3 otherwise; the right one is i % answers.
inline std::string databaseJson(const Database& db) {
    std::string json = "[";
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
        json += c ? ",[" : "[";
        if (db.colors & (1u << c)) {
            for (int i = 0; i < db.perColor; ++i) {
                const int answers = i % 2 ? 2 : 3;
                const std::string tag = db.id + " c" + std::to_string(c) + " q" + std::to_string(i);
                json += i ? "," : "";
                json += "{\"question\":\"" + tag + "?\",\"first_option\":\"a\",\"second_option\":\"b\","
                        "\"third_option\":\"" + std::string(answers == 3 ? "c" : "") +
                        "\",\"correct_answer\":" + std::to_string(i % answers) + "}";
            }
        }
        json += "]";
    }
    return json + "]";
}

inline bool writeZip(const std::string& path, const std::string& entry, const std::string& content) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        if (source) zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

// Writes <dir>/Index.json and <dir>/questions/<id>.zip for each database.
inline void writePackage(const std::string& dir, const std::vector<Database>& dbs) {
    std::filesystem::create_directories(dir + "/questions");
    std::string index = "[";
    for (size_t i = 0; i < dbs.size(); ++i) {
        const std::string zipName = "questions/" + dbs[i].id + ".zip";
        writeZip(dir + "/" + zipName, dbs[i].id + ".json", databaseJson(dbs[i]));
        if (i) index += ',';
        index += "{\"id\":\"" + dbs[i].id + "\",\"name\":\"" + dbs[i].id + "\",\"path\":\"" + zipName + "\"}";
    }
    std::ofstream(dir + "/Index.json") << index << "]";
}

// Fresh writable folder, settings, bus, online session, saves and bank, over a package of the given
// databases (the base "Questions" and pack 0 "QuestionsFull" by default). Packs get their priorities
// as on a first start.
inline std::string freshState(const std::vector<Database>& dbs = {{"Questions", 6}, {"QuestionsFull", 2}}) {
    // Every coin is flushed to the settings file at once; on a RAM disk that costs nothing.
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 0);
    Files::resetForTests();
    const std::string package = Files::writableDir() + "/package";
    writePackage(package, dbs);
    Files::setPackageDir(package);
    Settings::resetForTests();
    EventManager::resetForTests();
    NetState::resetForTests();
    GameSaves::resetForTests();
    Game::setPlayerCheck(nullptr);
    Common::makeAllPacksAvailable();
    QuizManager::resetForTests();
    QuizManager::getInstance();
    return package;
}

// Empties the bank and loads the base database and pack 0, as before a new game.
inline void loadBank() {
    QuizManager* bank = QuizManager::getInstance();
    bank->unloadAll();
    bank->load("Questions", -1);
    bank->load("QuestionsFull", Common::Pack(0).getPriority());
}

} // namespace Fixture
