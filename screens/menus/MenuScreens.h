#pragma once
// The menus' screens by scene id, registered with the scene manager when the program starts (the
// menus library is linked whole). Tests that clear the registrations call registerAll() again.
namespace MenuScreens {

// Registers the splashes, the main menu, the promotion, mode, number-of-players, player setup,
// options and pack screens, and the game screen. Main thread.
void registerAll();

} // namespace MenuScreens
