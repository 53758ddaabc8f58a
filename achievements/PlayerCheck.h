#pragma once
// Where the achievements meet a resumed game: every player of a loaded game is handed to the check
// installed here (WinClapManager::checkPlayer installs itself once it exists). Until something is
// installed, loading checks nobody.
#include "rules/Game.h"

namespace Achievements {

inline void installPlayerCheck(Game::PlayerCheck check) { Game::setPlayerCheck(check); }

} // namespace Achievements
