#pragma once
// Scene builders by number: each screen registers how to build its scene, and whoever switches
// scenes (the game's scene manager) asks for a new one by number without knowing the screen's
// class. The numbers mean nothing here; the game gives them (see foundation/SceneFactories.h).
#include <functional>
#include <map>

#include "engine/core/Scene.h"

class SceneFactory {
public:
    // Builds a new scene; the caller owns it. May return null on failure.
    using Builder = std::function<RefPtr<Scene>()>;

    static SceneFactory* getInstance();

    // Registers the builder for a number, replacing an earlier one. Main thread, usually at start-up.
    void registerScene(int id, Builder builder);
    void unregisterScene(int id);
    bool hasScene(int id) const { return builders_.count(id) != 0; }
    // A new scene for the number; null (and one log line) when nothing is registered for it or
    // its builder fails.
    RefPtr<Scene> build(int id) const;
    // Forgets every builder (tests).
    void clear() { builders_.clear(); }

private:
    std::map<int, Builder> builders_;
};
