// Every picture and frame the game screen shows resolves in the real art catalogue, each loaded the
// way it is stored (a picture of its own, or a frame of a loaded sheet): no placeholder, no warning.
#include "GameFixture.h"

#include <cstdlib>

#include "engine/art/ArtCatalogue.h"
#include "engine/core/ImageProvider.h"
#include "engine/core/TextureCache.h"

TEST_F(GameScreenTest, EveryPictureOfAGameResolvesAsItIsStored) {
    const char* assets = std::getenv("BRIVANTA_ASSETS");
    ASSERT_TRUE(assets);
    ArtCatalogue art;
    ASSERT_TRUE(art.load(std::string(assets) + "/art/catalogue.json"));
    setImageProvider(&art);
    TextureCache::getInstance()->setArtScale(0.5f); // small renders: only the names matter here
    Log::Capture log;
    startOnePlayer(Common::GAME_LEVEL_SABIO);
    ASSERT_TRUE(playUntil([&] { return board()->isGameOver(); }));
    tick(5 * 60); // the winner and, for player one, the results
    menu()->homeButtonCb();
    menu()->soundsButtonCb();
    tick();
    menu()->showMenu(nullptr);
    menu()->rulesButtonCb();
    tick();
    menu()->homeButton2Cb();
    tick();
    for (const char* warning : {"no loaded sheet", "placeholder", "is unknown"})
        EXPECT_EQ(log.count(warning), 0u) << warning;
    for (const std::string& line : log.lines())
        if (line.find("sheet") != std::string::npos || line.find("placeholder") != std::string::npos)
            ADD_FAILURE() << line;
    dropScene();
    setImageProvider(nullptr);
}
