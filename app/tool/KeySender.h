#pragma once
// Sends a key to another program's X window, as a player pressing it would (a KeyPress and a
// KeyRelease); apart from the rest of the tool because Xlib's headers define common words as macros.
#include <string>

class KeySender {
public:
    // Opens the display of $DISPLAY now, so a later send costs only the events.
    KeySender();
    ~KeySender();
    KeySender(const KeySender&) = delete;
    KeySender& operator=(const KeySender&) = delete;

    bool ok() const { return display_ != nullptr; }
    // Presses and releases the key named by its X keysym ("space", "Return") in the window; false when
    // there is no display, the name is unknown or the events could not be sent.
    bool press(unsigned long window, const std::string& keysym);

private:
    void* display_ = nullptr; // Display*
};
