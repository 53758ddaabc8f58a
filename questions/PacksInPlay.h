#pragma once
// Filling the question bank with the databases of a game: the base database, pack 0 (always in play)
// and the selected packs, each at its priority. The pack screen calls loadPacksInPlay() before a new
// game; resuming a saved game calls loadRecordedPacks() with the indices the save lists.
#include <vector>

namespace Common {

// Indices 1-10 whose selection switch is on, ascending: what a saved game records.
std::vector<int> selectedPacks();

// Empties the bank, then loads "Questions" at -1, pack 0, and each selected pack 1-10 in index order.
// Returns the selected pack indices that were put in play (selectedPacks() at the time of the call).
std::vector<int> loadPacksInPlay();

// Empties the bank, then loads "Questions" at -1, pack 0, and the listed packs in the given order.
// An index outside 1-10 or listed twice is skipped and logged, and the result is false.
bool loadRecordedPacks(const std::vector<int>& packs);

} // namespace Common
