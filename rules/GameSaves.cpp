/*
 * Keeps two save slots, one for multi-player games and one for the rest, each in its own file that
 * holds a single "0" when empty. Reads go through readSlot(), which first lets background writes
 * finish; the direct writes wait in the same way, so an older save cannot land on top of a newer
 * state.
 */
#include "rules/GameSaves.h"

#include "engine/platform/BackgroundWrites.h"

#include <cerrno>
#include <cstring>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace {
// One byte long, which is how isSaveAvailable() tells an empty slot from a saved game.
const char EMPTY_SLOT[] = "0";
} // namespace

GameSaves* GameSaves::getInstance() {
    static GameSaves* instance = new GameSaves();
    return instance;
}

// Assigns over the existing object, so pointers from getInstance() stay valid, and the constructor
// prepares both slots again.
void GameSaves::resetForTests() { *getInstance() = GameSaves(); }

GameSaves::GameSaves() {
    for (bool multi : {false, true}) {
        // Temporary files of saves a crash interrupted: the slot they were to replace is intact.
        const std::string path = getSaveFilePath(multi);
        if (!path.empty()) Files::removeStaleTemps(path);
        addEmptySave(multi);
    }
}

std::string GameSaves::getSaveFilePath(bool multi) const { return Files::writablePath(getSaveFileName(multi)); }

bool GameSaves::readSlot(bool multi, std::string& bytes, bool quietWhenMissing, bool* missing) const {
    BackgroundWrites::finish(); // the newest save, not the one before a write still on its way
    const std::string path = getSaveFilePath(multi);
    std::string why;
    const Files::ReadStatus status =
        Files::readFile(path, bytes, Files::ReadLimits{MAX_SAVE_BYTES, Files::writableDir()}, why);
    if (missing) *missing = status == Files::ReadStatus::Missing;
    if (status == Files::ReadStatus::Ok) return true;
    // Only a missing file can be passed over quietly; any other failure is logged even when
    // quietWhenMissing is set.
    if (status != Files::ReadStatus::Missing || !quietWhenMissing)
        Log::print("Save slot %s cannot be read (%s)", getSaveFileName(multi), why.c_str());
    return false;
}

void GameSaves::addEmptySave(bool multi) {
    std::string bytes;
    bool missing = false;
    if (readSlot(multi, bytes, true, &missing) || !missing) return; // never over a file that could not be read
    Files::writeAtomic(getSaveFilePath(multi), EMPTY_SLOT, 1);
}

bool GameSaves::isSaveAvailable(bool multi) const {
    std::string bytes;
    return readSlot(multi, bytes, true) && bytes.size() > 1;
}

bool GameSaves::setSave(bool multi, const Common::ByteBuffer* buffer) {
    BackgroundWrites::finish();
    return Files::writeAtomic(getSaveFilePath(multi), buffer->getData(), buffer->getSize());
}

// On failure the buffer is left untouched. An empty slot still reads successfully and yields its
// one byte, so success alone does not mean there is a game to load.
bool GameSaves::getSave(bool multi, Common::ByteBuffer* buffer) const {
    std::string bytes;
    if (!readSlot(multi, bytes, false)) return false;
    *buffer = Common::ByteBuffer(bytes.data(), bytes.size());
    return true;
}

// The bytes are copied into a string first, so the caller may reuse the buffer at once. No result
// comes back, unlike setSave().
void GameSaves::setSaveInBackground(bool multi, const Common::ByteBuffer* buffer) {
    BackgroundWrites::writeAtomic(getSaveFilePath(multi),
                                  std::string(reinterpret_cast<const char*>(buffer->getData()), buffer->getSize()));
}

void GameSaves::removeSave(bool multi) {
    BackgroundWrites::finish(); // a save still on its way must not bring the game back
    Files::writeAtomic(getSaveFilePath(multi), EMPTY_SLOT, 1);
}

void GameSaves::discardDamaged(bool multi) {
    BackgroundWrites::finish();
    const std::string path = getSaveFilePath(multi);
    const std::string aside = path + DAMAGED_SUFFIX;
    if (!Files::renameFile(path, aside)) {
        Log::print("Save slot %s could not be set aside as %s (%s); the slot keeps it", getSaveFileName(multi),
                   aside.c_str(), std::strerror(errno));
        // Returning here skips removeSave(), which would overwrite the only copy of the damaged
        // record.
        return;
    }
    removeSave(multi);
}
