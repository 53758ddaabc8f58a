#pragma once
// A virtual pad on SDL's virtual joysticks with every standard button and axis, so that SDL gives it
// a game-controller mapping with button i as controller button i and axis i as controller axis i.
#include <SDL.h>
#include <gtest/gtest.h>

namespace VirtualPad {

// Attaches one (the game-controller subsystem must be up) and opens it; the device index comes back
// in `index` (-1 and a test failure when SDL refuses). The caller closes the joystick and detaches it.
inline SDL_Joystick* attach(int& index) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Mando de prueba";
    index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    if (index < 0) return nullptr;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    return joystick;
}

} // namespace VirtualPad
