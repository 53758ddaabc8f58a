/*
 * Delivers key events straight to a given X window over a display connection held for the object's
 * lifetime. press translates the key name to a keycode, then sends a press and a release that
 * differ only in type and mask.
 */
#include "app/tool/KeySender.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

KeySender::KeySender() : display_(XOpenDisplay(nullptr)) {}

KeySender::~KeySender() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool KeySender::press(unsigned long window, const std::string& keysym) {
    Display* dpy = static_cast<Display*>(display_);
    if (!dpy || window == 0) return false;
    KeySym sym = XStringToKeysym(keysym.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    if (code == 0) return false;
    XKeyEvent key{};
    key.display = dpy;
    key.window = window;
    key.root = DefaultRootWindow(dpy);
    key.subwindow = None;
    key.time = CurrentTime;
    key.x = key.y = key.x_root = key.y_root = 1;
    key.same_screen = True;
    key.keycode = code;
    bool sent = true;
    for (int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XEvent event{};
        event.xkey = key;
        sent &= XSendEvent(dpy, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0;
    }
    // Xlib buffers requests, so without the flush the events could wait here unsent.
    XFlush(dpy);
    return sent;
}
