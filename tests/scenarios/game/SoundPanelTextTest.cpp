// The sound panel's voice row ("Leer las preguntas en voz alta") is as large, against the panel, as
// the picture's own labels at every window size, and stands on the panel's card between the effects
// switch and Volver, also zoomed by the focus. Laid out with the real fonts.
#include <gtest/gtest.h>

#include "engine/core/Menu.h"
#include "foundation/Layout.h"
#include "screens/game/SoundLayer.h"
#include "scenarios/harness/PanelProbes.h"
#include "scenarios/harness/Scenario.h"

namespace {

TEST(SoundPanelText, TheVoiceRowIsReadableAndStaysBetweenItsNeighbours) {
    for (const PanelProbes::WindowSize& size : PanelProbes::SHOT_SIZES) {
        for (bool focused : {false, true}) {
            SCOPED_TRACE(PanelProbes::sizeName(size) + (focused ? ", focused" : ""));
            Scenario s({.widthPx = size.w, .heightPx = size.h});
            RefPtr<Scene> scene = Scene::create();
            s.show(scene);
            RefPtr<SoundLayer> sound = SoundLayer::create();
            scene->addChild(sound);
            MenuItemLabel* voice = sound->getVoiceItem();
            if (focused) voice->setFocused(true);
            s.runFrames(1);

            // The panel picture's labels are 26 to 28 units high; the row is not much smaller.
            const float u = Common::SPRITE_SCALE;
            EXPECT_GE(voice->getLabel()->getFontSize(), 22 * u);
            EXPECT_LE(voice->getLabel()->getFontSize(), 28 * u);

            // The row's menu holds the effects switch, Volver and the voice row, at (0, 0).
            auto* row = dynamic_cast<Menu*>(voice->getParent());
            ASSERT_TRUE(row);
            ASSERT_EQ(row->items().size(), 3u);
            const Rect effects = row->items()[0]->boundingBox(), back = row->items()[1]->boundingBox();
            const Rect text = voice->boundingBox();
            EXPECT_LE(text.maxY(), effects.minY()) << "over the effects switch";
            EXPECT_GE(text.minY(), back.maxY()) << "over Volver";
            // The panel's card: 820 units wide, its edge 6 units thick.
            EXPECT_GE(text.minX(), Common::CENTER_COORD_X - 404 * u);
            EXPECT_LE(text.maxX(), Common::CENTER_COORD_X + 404 * u);
            EXPECT_EQ(voice->getLabel()->getLineCount(), 1u);
        }
    }
}

} // namespace
