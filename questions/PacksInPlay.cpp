/*
 * Fills the shared question bank for a game, from the packs now selected or from a recorded list;
 * both ways reset the bank to its base before adding packs.
 */
#include "questions/PacksInPlay.h"

#include <set>

#include "account/Pack.h"
#include "engine/platform/Log.h"
#include "questions/QuizManager.h"

namespace Common {
namespace {

// Unloading comes first so that packs of the previous game do not stay in the bank.
void loadBase(QuizManager* bank) {
    bank->unloadAll();
    bank->load(QuizManager::BASE_DB, QuizManager::BASE_PRIORITY);
    Pack full(0);
    bank->load(full.getDB(), full.getPriority());
}

} // namespace

std::vector<int> selectedPacks() {
    std::vector<int> packs;
    for (int i = 1; i < PACK_COUNT; ++i)
        if (Pack(i).isSelected()) packs.push_back(i);
    return packs;
}

std::vector<int> loadPacksInPlay() {
    QuizManager* bank = QuizManager::getInstance();
    loadBase(bank);
    std::vector<int> packs = selectedPacks();
    for (int i : packs) {
        Pack p(i);
        bank->load(p.getDB(), p.getPriority());
    }
    return packs;
}

bool loadRecordedPacks(const std::vector<int>& packs) {
    QuizManager* bank = QuizManager::getInstance();
    loadBase(bank);
    bool ok = true;
    std::set<int> seen;
    for (int i : packs) {
        // For {3, 3, 0}, pack 3 loads once, the second 3 and the 0 are skipped, and the result is
        // false.
        if (i < 1 || i >= PACK_COUNT || !seen.insert(i).second) {
            Log::print("Recorded pack %d is not a pack that can be in play; skipped", i);
            ok = false;
            continue;
        }
        Pack p(i);
        bank->load(p.getDB(), p.getPriority());
    }
    return ok;
}

} // namespace Common
