/*
 * Maps scene numbers to builder functions and runs the matching one on each request, keeping no
 * reference to the scene it hands back.
 */
#include "engine/core/SceneFactory.h"

#include "engine/platform/Log.h"

SceneFactory* SceneFactory::getInstance() {
    static SceneFactory* factory = new SceneFactory();
    return factory;
}

void SceneFactory::registerScene(int id, Builder builder) {
    // An empty std::function would throw when called, so registering one removes the number
    // instead.
    if (!builder) {
        unregisterScene(id);
        return;
    }
    builders_[id] = std::move(builder);
}

void SceneFactory::unregisterScene(int id) { builders_.erase(id); }

RefPtr<Scene> SceneFactory::build(int id) const {
    auto it = builders_.find(id);
    if (it == builders_.end()) {
        Log::print("No scene is registered for scene %d", id);
        return nullptr;
    }
    RefPtr<Scene> scene = it->second();
    if (!scene) Log::print("The scene for scene %d could not be built", id);
    return scene;
}
