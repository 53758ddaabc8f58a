#include "engine/core/Scene.h"

#include "engine/core/Director.h"
#include "engine/core/SpriteFrameCache.h"

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
}

Scene::~Scene() {
    // The children go first, so that nothing on this scene still shows a frame being freed.
    removeAllChildrenWithCleanup(true);
    for (auto it = releases_.rbegin(); it != releases_.rend(); ++it)
        if (*it) (*it)();
}

bool Scene::holdSpriteSheet(const std::string& sheet) {
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) return false;
    holdUntilDestroyed([sheet] { SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet); });
    return true;
}

void Scene::holdUntilDestroyed(std::function<void()> release) {
    if (release) releases_.push_back(std::move(release));
}
