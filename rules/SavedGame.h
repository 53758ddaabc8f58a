#pragma once
// A whole saved game as the board view writes and reads it: the packs in use, the bank's asked
// questions, the side panels and token flags, then the engine's state (Game::dump / Game::load).
#include <string>
#include <vector>

#include "foundation/ByteBuffer.h"

class Game;

namespace SavedGame {

constexpr unsigned int NO_PANEL = 0xFFFFFFFFu;

// The board view's part of a save.
struct Header {
    std::vector<unsigned int> packs; // pack indices 1-10 in use, ascending
    bool panelFlip = false;
    unsigned int firstPanel = NO_PANEL;  // turn number shown in the first side panel
    unsigned int secondPanel = NO_PANEL;
    std::vector<bool> tokenPlayed;       // per turn number
};

// Packs 1-10 whose selection switch is on, ascending.
std::vector<unsigned int> packsInUse();

// Writes the whole save into an empty buffer.
void write(Common::ByteBuffer* out, const Header& header, const Game& game);
// Writes it to the slot of the mode; false when the slot could not be replaced (the old save stays).
bool save(bool multi, const Header& header, const Game& game);
// The same written on the background writer: returns at once, a failure is logged (for saves taken
// during play, whose fsyncs would stall the frame).
void saveInBackground(bool multi, const Header& header, const Game& game);

// Reads a save from its first field: the pack list (handed to reloadPacks before the asked questions
// are restored), the asked questions, the panel flag, then Game::load. False, with problem set, for a
// short or impossible save; nothing is announced then.
using PackLoader = void (*)(const std::vector<unsigned int>& packs);
bool read(Common::ByteBuffer* in, Game& game, bool& panelFlip, std::string& problem, PackLoader reloadPacks);

// Empties the bank and loads the base database, pack 0 and the listed packs with their priorities.
void loadRecordedPacks(const std::vector<unsigned int>& packs);

// Resumes the slot of the mode into a fresh game. A save that cannot be resumed is logged with the slot
// and the problem, kept aside and the slot emptied; the other slot is not touched.
bool resume(bool multi, Game& game, bool& panelFlip);

} // namespace SavedGame
