// Shot states of the accessibility panel in the options menu, with everything off and with the choices
// made (large text, the Latin-American voice); the player's own choices are put back afterwards.
#include "foundation/AccessOptions.h"
#include "foundation/ShotStates.h"
#include "screens/game/AccessPanel.h"
#include "screens/menus/flow/OptionsMenu.h"

namespace {

bool openAccess(bool large, const char* voice) {
    const bool wasLarge = AccessOptions::largeText();
    const std::string wasVoice = AccessOptions::voice();
    AccessOptions::setLargeText(large);
    AccessOptions::setVoice(voice);
    RefPtr<OptionsMenu> scene = OptionsMenu::create();
    ShotStates::show(scene);
    scene->getLayer()->accessCb(nullptr);
    ShotStates::tick();
    const bool ok = dynamic_cast<AccessPanel*>(scene->getLayer()->getOpenPanel()) != nullptr;
    AccessOptions::setLargeText(wasLarge);
    AccessOptions::setVoice(wasVoice);
    return ok;
}

ShotRegistration accessOff("menus", "options-access", [] { return openAccess(false, AccessOptions::VOICE_SPAIN); });
ShotRegistration accessOn("menus", "options-access-chosen",
                          [] { return openAccess(true, AccessOptions::VOICE_LATIN_AMERICA); });

} // namespace
