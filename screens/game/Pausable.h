#pragma once
// A node the in-game menu pauses: it leaves the running scene (its actions, call-backs and touches
// stop) and dims itself; when the menu closes it comes back and brightens again.
class Pausable {
public:
    virtual ~Pausable() = default;
    virtual void pausedLook(bool paused) = 0;
};
