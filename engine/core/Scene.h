#pragma once
// The root of what is on screen: a node the size of the window whose origin is the window's
// lower left corner. A scene can hold resources for as long as it lives (sprite sheets, or any
// acquire/release pair), so a screen never writes the release by hand.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"

class Scene : public Node {
public:
    static RefPtr<Scene> create() { return RefPtr<Scene>(new Scene()); }
    Scene();
    // Releases what the scene holds, latest first.
    ~Scene() override;
    // True for a transition, which the director treats specially.
    virtual bool isTransition() const { return false; }

    // Loads a sprite sheet now (usually while the scene is built) and frees it when the scene is
    // destroyed. Loads are counted, so the next scene's own load keeps a shared sheet. False (and
    // one log line) for an unknown sheet, which is then not held.
    bool holdSpriteSheet(const std::string& sheet);
    // Runs `release` when the scene is destroyed (after its children are gone from the screen).
    void holdUntilDestroyed(std::function<void()> release);

private:
    std::vector<std::function<void()>> releases_;
};
