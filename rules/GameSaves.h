#pragma once
// The two save slots: one for multi-player games ("savedgames.bin") and one for single-player games
// ("savedgames2.bin"), in the writable directory. A slot with no game holds the single byte "0". Every
// write replaces the file atomically, so a crash or a full disk mid-save leaves the previous save whole.
// Reads take only regular files inside the writable folder, up to MAX_SAVE_BYTES; a slot that is there
// but cannot be read is logged and never written over by the slot's own upkeep.
#include <cstddef>
#include <string>

#include "foundation/ByteBuffer.h"

class GameSaves {
public:
    static constexpr const char* MULTI_FILE = "savedgames.bin";
    static constexpr const char* SINGLE_FILE = "savedgames2.bin";
    // Where a save that cannot be resumed is kept for inspection.
    static constexpr const char* DAMAGED_SUFFIX = ".damaged";
    // Far beyond any save (a few kilobytes); a larger file is refused unread.
    static constexpr size_t MAX_SAVE_BYTES = 1u << 20;

    // The first call removes what crashed saves left behind and creates missing slots.
    static GameSaves* getInstance();
    // Creates the slots anew in the current writable directory.
    static void resetForTests();

    static const char* getSaveFileName(bool multi) { return multi ? MULTI_FILE : SINGLE_FILE; }
    std::string getSaveFilePath(bool multi) const;
    // Creates the slot holding "0" when it has no file; a file that cannot be read is logged and kept.
    void addEmptySave(bool multi);
    // True when the slot holds a game; an unreadable slot is logged and counts as none.
    bool isSaveAvailable(bool multi) const;
    // False (and the previous save kept) when the file could not be replaced.
    bool setSave(bool multi, const Common::ByteBuffer* buffer);
    // The same on the background writer (returns at once; a failure is logged): for the saves taken
    // during play. Every other method of the slots waits for it first.
    void setSaveInBackground(bool multi, const Common::ByteBuffer* buffer);
    // Replaces the buffer's bytes with the file's, position 0; leaves it untouched (and logs one line)
    // when unreadable.
    bool getSave(bool multi, Common::ByteBuffer* buffer) const;
    void removeSave(bool multi);
    // A save that cannot be resumed: kept aside under the damaged name and the slot emptied. When it
    // cannot be set aside the slot keeps it (logged), so it is never lost.
    void discardDamaged(bool multi);

private:
    GameSaves();
    // The slot's bytes; one log line (naming the slot) for anything but Ok and, unless quietWhenMissing, Missing.
    bool readSlot(bool multi, std::string& bytes, bool quietWhenMissing, bool* missing = nullptr) const;
};
