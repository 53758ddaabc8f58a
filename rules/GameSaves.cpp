#include "rules/GameSaves.h"

#include <cstdio>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace {
const char EMPTY_SLOT[] = "0";
} // namespace

GameSaves* GameSaves::getInstance() {
    static GameSaves* instance = new GameSaves();
    return instance;
}

void GameSaves::resetForTests() { *getInstance() = GameSaves(); }

GameSaves::GameSaves() {
    addEmptySave(false);
    addEmptySave(true);
}

std::string GameSaves::getSaveFilePath(bool multi) const { return Files::writablePath(getSaveFileName(multi)); }

void GameSaves::addEmptySave(bool multi) {
    const std::string path = getSaveFilePath(multi);
    if (Files::isValidFile(path)) return;
    Files::writeAtomic(path, EMPTY_SLOT, 1);
}

bool GameSaves::isSaveAvailable(bool multi) const {
    std::string bytes;
    return Files::readFile(getSaveFilePath(multi), bytes) && bytes.size() > 1;
}

bool GameSaves::setSave(bool multi, const Common::ByteBuffer* buffer) {
    return Files::writeAtomic(getSaveFilePath(multi), buffer->getData(), buffer->getSize());
}

bool GameSaves::getSave(bool multi, Common::ByteBuffer* buffer) const {
    std::string bytes;
    if (!Files::readFile(getSaveFilePath(multi), bytes)) return false;
    *buffer = Common::ByteBuffer(bytes.data(), bytes.size());
    return true;
}

void GameSaves::removeSave(bool multi) { Files::writeAtomic(getSaveFilePath(multi), EMPTY_SLOT, 1); }

void GameSaves::discardDamaged(bool multi) {
    const std::string path = getSaveFilePath(multi);
    const std::string aside = path + DAMAGED_SUFFIX;
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        Log::print("GameSaves: could not keep %s aside as %s", getSaveFileName(multi), aside.c_str());
    removeSave(multi);
}
