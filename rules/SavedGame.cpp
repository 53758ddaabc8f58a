/*
 * Serialises a whole game into one buffer, hands it to the slot of the mode, and rebuilds the game
 * from those bytes. The stream has no field names, so write and read must visit the same parts in
 * the same order. resume adds the slot handling: an empty slot ends quietly with a log line, and a
 * damaged one is set aside.
 */
#include "rules/SavedGame.h"

#include "account/Pack.h"
#include "questions/PacksInPlay.h"
#include "engine/platform/Log.h"
#include "questions/QuizManager.h"
#include "rules/Game.h"
#include "rules/GameSaves.h"

namespace SavedGame {

std::vector<unsigned int> packsInUse() {
    std::vector<unsigned int> packs;
    for (int i : Common::selectedPacks()) packs.push_back(static_cast<unsigned int>(i));
    return packs;
}

void write(Common::ByteBuffer* out, const Header& header, const Game& game) {
    // The count goes first because read needs it to know how many indices follow.
    out->write(static_cast<unsigned int>(header.packs.size()));
    for (unsigned int pack : header.packs) out->write(pack);
    QuizManager::getInstance()->dump(out);
    out->write(header.panelFlip);
    out->write(header.firstPanel);
    out->write(header.secondPanel);
    out->write(static_cast<unsigned int>(header.tokenPlayed.size()));
    for (bool played : header.tokenPlayed) out->write(played);
    game.dump(out);
}

bool save(bool multi, const Header& header, const Game& game) {
    Common::ByteBuffer buffer;
    write(&buffer, header, game);
    return GameSaves::getInstance()->setSave(multi, &buffer);
}

// The game is serialised here, on the calling thread; the writer is handed finished bytes and does
// not read the live game.
void saveInBackground(bool multi, const Header& header, const Game& game) {
    Common::ByteBuffer buffer;
    write(&buffer, header, game);
    GameSaves::getInstance()->setSaveInBackground(multi, &buffer);
}

// Shared state changes as the parts are read: packs, then asked questions, then panelFlip, then
// the game. A late failure therefore leaves the earlier parts replaced, and the caller has to go
// by the result. A null reloadPacks leaves the loaded packs as they are.
bool read(Common::ByteBuffer* in, Game& game, bool& panelFlip, std::string& problem, PackLoader reloadPacks) {
    unsigned int count = 0;
    in->read(count);
    if (in->failed()) {
        problem = "the pack list is cut short";
        return false;
    }
    // Checked before the vector is sized, so a corrupt count cannot ask for a huge allocation.
    if (count >= static_cast<unsigned int>(Common::PACK_COUNT)) {
        problem = "impossible pack count " + std::to_string(count);
        return false;
    }
    std::vector<unsigned int> packs(count);
    for (unsigned int& pack : packs) in->read(pack);
    if (in->failed()) {
        problem = "the pack list is cut short";
        return false;
    }
    // Indices outside the pack table (1-10) or listed twice are skipped by the loader, with a line; the
    // rest of the game is still good.
    if (reloadPacks) reloadPacks(packs);
    if (!QuizManager::getInstance()->load(in)) {
        problem = "the asked questions are damaged";
        return false;
    }
    bool flip = false;
    // Read into a local first, so a cut-short flag leaves the caller's panelFlip alone.
    in->read(flip);
    if (in->failed()) {
        problem = "the panel flag is cut short";
        return false;
    }
    // Set before the game is re-announced: the screens place the side panels and save again from it.
    panelFlip = flip;
    if (!game.load(in)) {
        problem = game.lastLoadProblem();
        return false;
    }
    return true;
}

void loadRecordedPacks(const std::vector<unsigned int>& packs) {
    std::vector<int> listed;
    for (unsigned int index : packs)
        if (index != 0) listed.push_back(static_cast<int>(index)); // pack 0 is always loaded
    Common::loadRecordedPacks(listed);
}

bool resume(bool multi, Game& game, bool& panelFlip) {
    GameSaves* saves = GameSaves::getInstance();
    const char* slot = GameSaves::getSaveFileName(multi);
    Common::ByteBuffer buffer;
    if (!saves->getSave(multi, &buffer)) return false; // logged by the slot
    // A slot without a game holds the single byte "0", so one byte or less means there is nothing
    // to resume and nothing to set aside.
    if (buffer.getSize() <= 1) {
        Log::print("Saved game %s: no game to resume", slot);
        return false;
    }
    std::string problem;
    if (read(&buffer, game, panelFlip, problem, &loadRecordedPacks)) return true;
    Log::print("Saved game %s cannot be resumed (%s); setting it aside as %s%s", slot, problem.c_str(), slot,
               GameSaves::DAMAGED_SUFFIX);
    // Emptying the slot keeps the same damaged save from being tried again at the next resume.
    saves->discardDamaged(multi);
    return false;
}

} // namespace SavedGame
