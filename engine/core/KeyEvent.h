#pragma once
// A key press or release as the engine sees it. Printable keys are their lower-case ASCII code
// ('a', '1', '+'), so a screen binds 'p' or '2' directly; other keys have the codes in Key.
namespace Key {
constexpr int UNKNOWN = 0;
constexpr int BACKSPACE = 8;
constexpr int TAB = 9;
constexpr int ENTER = 13; // Return and the keypad's Enter
constexpr int ESCAPE = 27;
constexpr int SPACE = ' ';
constexpr int LEFT = 0x100;
constexpr int RIGHT = 0x101;
constexpr int UP = 0x102;
constexpr int DOWN = 0x103;
constexpr int HOME = 0x104;
constexpr int END = 0x105;
constexpr int PAGE_UP = 0x106;
constexpr int PAGE_DOWN = 0x107;
constexpr int BACK = 0x108; // a device's back key: the same as Esc
constexpr int F1 = 0x111;   // F1 + n - 1 is Fn, up to F12
constexpr int F12 = F1 + 11;
} // namespace Key

// Modifier bits of a KeyEvent.
enum KeyModifier : unsigned {
    KEYMOD_NONE = 0,
    KEYMOD_SHIFT = 1,
    KEYMOD_CTRL = 2,
    KEYMOD_ALT = 4,
};

struct KeyEvent {
    int key = Key::UNKNOWN;
    unsigned modifiers = KEYMOD_NONE;
    bool repeat = false; // the key is held and the system repeats it

    bool has(unsigned modifier) const { return (modifiers & modifier) == modifier; }
};
