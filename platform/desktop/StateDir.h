#pragma once
// Where the desktop keeps what is not the player's data: the log and the analytics file, in
// $XDG_STATE_HOME/brivanta, else ~/.local/state/brivanta.
#include <string>

namespace StateDir {

// The folder's path (not created). Empty when neither $XDG_STATE_HOME nor $HOME gives one.
std::string path();
// Creates the folder (and its parents) when missing and checks that a file can be made in it.
// False, with the reason in why, when it cannot.
bool ensure(std::string& why);
// Tells the player once that a folder cannot be used: one line on stderr and in the log.
void reportUnusable(const std::string& what, const std::string& folder, const std::string& why);

} // namespace StateDir
