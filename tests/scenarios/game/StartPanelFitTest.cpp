// The start panel's names and its result line stay on their dark plates at the window sizes the shots
// use: the default name "JUGADOR 1" ran over its plate's round ends on a 16:9 window, where fonts are
// larger than the design area's scale.
#include <vector>

#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "questions/PacksInPlay.h"
#include "screens/game/BoardLayer.h"
#include "screens/game/GameScene.h"
#include "scenarios/harness/PanelProbes.h"
#include "scenarios/harness/Scenario.h"

namespace {
using namespace PanelProbes;

// The picture's plates, in design units: width, and how far in from each side the text must keep
// (where the round ends are lower than the capitals).
struct Plate {
    float width, ends;
};
constexpr Plate NAME_PLATE{200, 6};
constexpr Plate RESULT_PLATE{500, 7};

TEST(StartPanelFit, NamesAndTheResultLieOnTheirPlates) {
    for (const WindowSize& size : SHOT_SIZES)
        for (const char* name : {"JUGADOR 1", "MMMMMMMMMM"}) {
            SCOPED_TRACE(sizeName(size) + " " + name);
            Scenario s({.widthPx = size.w, .heightPx = size.h});
            Common::loadPacksInPlay();
            GameSetup::setOnePlayerGame(name, Common::GAME_LEVEL_CULTO);
            RefPtr<GameScene> scene = GameScene::create();
            ASSERT_TRUE(scene);
            s.show(scene);
            ASSERT_TRUE(s.runUntil([&] { return scene->getBoardLayer()->didGameStart(); }, 10));
            s.runFrames(1);
            std::vector<Label*> labels;
            labelsOf(scene->getBoardLayer()->getStartLayer(), labels);
            int checked = 0;
            for (Label* l : labels) {
                const bool result = l->getString().rfind("¡ Empieza ", 0) == 0;
                if (!result && l->getString() != name && l->getString() != "Culto") continue;
                const Plate& plate = result ? RESULT_PLATE : NAME_PLATE;
                const float u = Common::SPRITE_SCALE;
                const float centre = l->getPositionInPixels().x;
                const Rect box = windowBox(l);
                EXPECT_GE(box.minX(), centre - (plate.width / 2 - plate.ends) * u) << l->getString();
                EXPECT_LE(box.maxX(), centre + (plate.width / 2 - plate.ends) * u) << l->getString();
                ++checked;
            }
            EXPECT_EQ(checked, 3) << "two names and the result";
        }
}

} // namespace
