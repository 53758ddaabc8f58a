#pragma once
// The game screen's keys by what they do, for tools and tests that play the screen: keyEventFor gives
// the keyboard's key for each, which then goes down the same path as a real key press.
#include "engine/core/KeyEvent.h"

enum class GameKey {
    Roll,    // Space: roll, dismiss the start panel, or press the focused button
    Enter,   // Return / keypad Enter
    Up,
    Down,
    Left,
    Right,
    Digit,   // 1-9, with the value
    Pause,   // P (F10 too)
    Back,    // Esc
    Menu,    // M on the results panel
    Shop,    // T on the results panel
    Report,  // R under an answer's feedback: "¿Pregunta errónea?"
    Next,    // Tab: the panel's next button
    Previous, // Shift+Tab: the panel's previous button
};

struct GameKeyPress {
    GameKey key;
    int digit = 0;    // for GameKey::Digit
    bool repeat = false; // auto-repeat of a held key: activation keys ignore it
};

inline KeyEvent keyEventFor(const GameKeyPress& press) {
    KeyEvent e;
    e.repeat = press.repeat;
    switch (press.key) {
    case GameKey::Roll: e.key = Key::SPACE; break;
    case GameKey::Enter: e.key = Key::ENTER; break;
    case GameKey::Up: e.key = Key::UP; break;
    case GameKey::Down: e.key = Key::DOWN; break;
    case GameKey::Left: e.key = Key::LEFT; break;
    case GameKey::Right: e.key = Key::RIGHT; break;
    case GameKey::Digit: e.key = '0' + press.digit; break;
    case GameKey::Pause: e.key = 'p'; break;
    case GameKey::Back: e.key = Key::ESCAPE; break;
    case GameKey::Menu: e.key = 'm'; break;
    case GameKey::Shop: e.key = 't'; break;
    case GameKey::Report: e.key = 'r'; break;
    case GameKey::Next: e.key = Key::TAB; break;
    case GameKey::Previous:
        e.key = Key::TAB;
        e.modifiers = KEYMOD_SHIFT;
        break;
    }
    return e;
}
