/*
 * Checks that a scene class registered under an id is built and initialised through that id, and
 * that an id without a class gives an empty result.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "foundation/SceneFactories.h"

namespace {
class MenuScene : public Scene {
public:
    bool init() {
        setTag(Common::SCENE_MAIN_MENU);
        return true;
    }
};
} // namespace

TEST(SceneFactories, BuildsTheRegisteredClassBySceneId) {
    Log::setQuiet(true);
    SceneFactories::registerSceneClass<MenuScene>(Common::SCENE_MAIN_MENU);
    RefPtr<Scene> s = SceneFactories::build(Common::SCENE_MAIN_MENU);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getTag(), Common::SCENE_MAIN_MENU) << "init ran";
    EXPECT_FALSE(SceneFactories::build(Common::SCENE_PROMO));
    // The factory is a singleton, so the registration would otherwise stay for later tests.
    SceneFactory::getInstance()->clear();
    Log::setQuiet(false);
}
