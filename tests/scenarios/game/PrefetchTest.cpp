// The game screen's pictures are rasterised ahead of the moment that shows them: a question's card
// while the pin hops to its square, so the frame that shows the question does not rasterise it.
#include "scenarios/menus/MenuFixture.h"

#include "engine/art/ArtCatalogue.h"
#include "engine/core/TextureCache.h"
#include "rules/Board.h"
#include "screens/game/GameArt.h"

namespace {

class HumanMoves : public EventManager::EventHandlerIF {
public:
    HumanMoves() { EventManager::getInstance()->addHandler(Common::EVENT_PIN_MOVED, this); }
    ~HumanMoves() override { EventManager::getInstance()->removeHandler(Common::EVENT_PIN_MOVED, this); }
    void handle(Common::Event, std::map<std::string, const void*>& payload) override {
        auto name = payload.find("name"), from = payload.find("from"), count = payload.find("count");
        if (name == payload.end() || !name->second || std::string(static_cast<const char*>(name->second)) != "Ana") return;
        if (from == payload.end() || count == payload.end() || !from->second || !count->second) return;
        to = (*static_cast<const unsigned int*>(from->second) + *static_cast<const unsigned int*>(count->second)) %
             Board::SQUARE_COUNT;
        seen = true;
    }
    bool seen = false;
    unsigned int to = 0;
};

TEST_F(MenuTest, TheQuestionCardIsRasterisedWhileThePinMoves) {
    auto* art = dynamic_cast<ArtCatalogue*>(imageProvider());
    ASSERT_NE(art, nullptr) << "the scenario's catalogue art";
    art->clearCache(); // nothing left from another test
    GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
    s->show(RefPtr<Scene>(GameScene::create()));
    HumanMoves moves;
    for (int i = 0; i < 6000 && !moves.seen; ++i) {
        if (i % 20 == 0) s->tapAt({480, 320});
        s->runFrames(1);
    }
    ASSERT_TRUE(moves.seen) << "Ana's pin moved";
    art->waitForBackground();
    const std::string card = GameArt::questionPictures(Board().getColor(moves.to), false).front();
    EXPECT_TRUE(art->isCached(card, TextureCache::getInstance()->getArtScale()) ||
                TextureCache::getInstance()->isCached(card))
        << card << " is ready before the question comes";
}

} // namespace
