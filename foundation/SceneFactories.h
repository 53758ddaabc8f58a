#pragma once
// The game's screens by SceneId: a screen registers its scene class once, and the scene manager
// builds scenes by id. A thin typed face over the engine's SceneFactory.
#include "engine/core/Create.h"
#include "engine/core/SceneFactory.h"
#include "foundation/Common.h"

namespace SceneFactories {

inline void registerScene(Common::SceneId id, SceneFactory::Builder builder) {
    SceneFactory::getInstance()->registerScene(static_cast<int>(id), std::move(builder));
}

// Scenes of class T, made with create<T>() (so T's init runs when it has one).
template <class T>
void registerSceneClass(Common::SceneId id) {
    registerScene(id, [] { return RefPtr<Scene>(create<T>()); });
}

// A new scene for the id, owned by the caller; null (logged) when none is registered.
inline RefPtr<Scene> build(Common::SceneId id) { return SceneFactory::getInstance()->build(static_cast<int>(id)); }

} // namespace SceneFactories
