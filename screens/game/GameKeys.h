#pragma once
// The keys the game screen answers, already translated from the keyboard: the program (or a test)
// hands them to GameScene::handleKey, which gives each to the topmost open panel only.
enum class GameKey {
    Roll,    // Space: roll, dismiss the start panel, or press the focused button
    Enter,   // Return / keypad Enter
    Up,
    Down,
    Left,
    Right,
    Digit,   // 1-9, with the value
    Pause,   // P or F10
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

// Tab and Shift+Tab walk a panel's buttons as its own forward and backward keys do.
inline GameKeyPress tabAs(GameKeyPress press, GameKey forward, GameKey backward) {
    if (press.key == GameKey::Next) press.key = forward;
    else if (press.key == GameKey::Previous) press.key = backward;
    return press;
}
