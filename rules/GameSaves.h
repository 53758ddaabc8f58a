#pragma once
// The two save slots: one for multi-player games ("savedgames.bin") and one for single-player games
// ("savedgames2.bin"), in the writable directory. A slot with no game holds the single byte "0". Every
// write replaces the file atomically, so a crash or a full disk mid-save leaves the previous save whole.
#include <string>

#include "foundation/ByteBuffer.h"

class GameSaves {
public:
    static constexpr const char* MULTI_FILE = "savedgames.bin";
    static constexpr const char* SINGLE_FILE = "savedgames2.bin";
    // Where a save that cannot be resumed is kept for inspection.
    static constexpr const char* DAMAGED_SUFFIX = ".damaged";

    static GameSaves* getInstance();
    // Creates the slots anew in the current writable directory.
    static void resetForTests();

    static const char* getSaveFileName(bool multi) { return multi ? MULTI_FILE : SINGLE_FILE; }
    std::string getSaveFilePath(bool multi) const;
    // Creates the slot holding "0" when its file cannot be read.
    void addEmptySave(bool multi);
    bool isSaveAvailable(bool multi) const;
    // False (and the previous save kept) when the file could not be replaced.
    bool setSave(bool multi, const Common::ByteBuffer* buffer);
    // Replaces the buffer's bytes with the file's, position 0; leaves it untouched when unreadable.
    bool getSave(bool multi, Common::ByteBuffer* buffer) const;
    void removeSave(bool multi);
    // A save that cannot be resumed: kept aside under the damaged name and the slot emptied.
    void discardDamaged(bool multi);

private:
    GameSaves();
};
