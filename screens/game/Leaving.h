#pragma once
// Where the game screen goes when the player leaves it: the main menu, with a fade. Until the menus
// exist (no main menu is registered), a finished game starts a new one with the same players, and a
// game left from the pause menu ends the program (its save is kept for later).
namespace Leaving {

// The game was won and the winner or results panel is done.
void afterTheGame();
// The player confirmed leaving from the pause menu.
void midGame();

} // namespace Leaving
