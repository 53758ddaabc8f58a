/*
 * Checks the table of question packs and the settings kept for them: an on/off switch and a
 * priority. Pack is a light handle around a table index, so the tests create one wherever needed,
 * and two handles with the same index see the same stored state. The table tests need no settings;
 * the others start from a fresh store and use restart() to see what reached the disk.
 */
#include "account/Pack.h"

#include <gtest/gtest.h>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "platform/FreshStore.h"

using Common::Pack;

namespace {
class PackTest : public FreshStoreTest {};
} // namespace

TEST(PackTable, TabsCoverTheTableContiguously) {
    struct Case {
        Common::ShopTab tab;
        unsigned int count;
        int first;
    };
    const Case cases[] = {{Common::TAB_FEATURED, 1, 0}, {Common::TAB_DIFFICULTY, 4, 1}, {Common::TAB_THEMES, 6, 5}};
    // next runs on across the tabs, so a gap or overlap shows up: 1 + 4 + 6 packs must end exactly
    // at PACK_COUNT.
    int next = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(Common::getPackCount(c.tab), c.count);
        for (unsigned int i = 0; i < c.count; ++i) {
            int index = Common::getPackFromTab(c.tab, i);
            EXPECT_EQ(index, next++);
            EXPECT_TRUE(Pack(index).isFromTab(c.tab));
        }
        // The index just past a tab must not belong to it; after the last tab that is 11, which is
        // no pack.
        EXPECT_FALSE(Pack(c.first + static_cast<int>(c.count)).isFromTab(c.tab));
    }
    EXPECT_EQ(next, Common::PACK_COUNT);
}

TEST(PackTable, NamesDatabasesAndImages) {
    EXPECT_STREQ(Pack(0).getDB(), "QuestionsFull");
    EXPECT_STREQ(Pack(0).getPackName(), "Pack Omnisaber");
    EXPECT_STREQ(Pack(0).getNormalImage(), "pack_omnisaber.png");
    EXPECT_EQ(Pack(0).getSelectedImage(), nullptr);
    EXPECT_STREQ(Pack(7).getDB(), "QuestionsCine");
    EXPECT_STREQ(Pack(8).getPackName(), "Pack Música");
    EXPECT_STREQ(Pack(9).getDB(), "QuestionsEspana");
    EXPECT_STREQ(Pack(10).getSelectedImage(), "pack_futbol_selected.png");
    EXPECT_TRUE(Pack(3).equals(Pack(3)));
    EXPECT_FALSE(Pack(3).equals(Pack(4)));
    // Indexes outside the table are allowed: 11 is invalid, and -1 gives an empty name, not null.
    // A missing selected image, as for pack 0, is null.
    EXPECT_FALSE(Pack(11).isValid());
    EXPECT_STREQ(Pack(-1).getDB(), "");
}

TEST(PackTable, SpritesOnlyForImagesThePackHas) {
    // Quiet is a global switch, so it is turned back off at the end.
    Log::setQuiet(true);
    RefPtr<Sprite> normal = Pack(0).getNSprite();
    ASSERT_TRUE(normal);
    EXPECT_NE(normal->displayFrame(), nullptr);
    EXPECT_FALSE(Pack(0).getSSprite()); // pack 0 has a single image
    RefPtr<Sprite> selected = Pack(7).getSSprite();
    ASSERT_TRUE(selected);
    RefPtr<Sprite> again = Pack(7).getSSprite();
    EXPECT_NE(selected.get(), again.get()); // a new sprite each time
    EXPECT_FALSE(Pack(11).getNSprite());
    Log::setQuiet(false);
}

TEST_F(PackTest, SwitchIsOffByDefaultAndFlushedAtOnce) {
    for (int i = 0; i < Common::PACK_COUNT; ++i) EXPECT_FALSE(Pack(i).isSelected()) << i;
    Pack(7).isSelected(true);
    EXPECT_TRUE(restart()->getBool("QuestionsCine", false)); // on disk without an explicit flush
    EXPECT_TRUE(Pack(7).isSelected());
    Pack(7).isSelected(false);
    // The default is true here, so false can only come from a stored value.
    EXPECT_FALSE(restart()->getBool("QuestionsCine", true));
}

// Before the first start a priority is -1. The second call must neither renumber packs nor raise
// the counter, which stays at 11.
TEST_F(PackTest, FirstStartHandsOutPrioritiesInTableOrderSecondStartKeepsThem) {
    for (int i = 0; i < Common::PACK_COUNT; ++i) EXPECT_EQ(Pack(i).getPriority(), -1);
    Common::makeAllPacksAvailable();
    Settings* s = restart();
    for (int i = 0; i < Common::PACK_COUNT; ++i) EXPECT_EQ(Pack(i).getPriority(), i);
    EXPECT_EQ(s->getInt("AvailablePackCount", 0), 11);
    EXPECT_EQ(s->getInt("QuestionsCine-prio", -1), 7);

    Common::makeAllPacksAvailable();
    s = restart();
    for (int i = 0; i < Common::PACK_COUNT; ++i) EXPECT_EQ(Pack(i).getPriority(), i);
    EXPECT_EQ(s->getInt("AvailablePackCount", 0), 11);
}

// The counter gives the next free priority. Starting at 2, packs 0 to 4 get 2 to 6, pack 5 keeps
// 40, and packs 6 to 10 get 7 to 11. Ten were handed out, so the counter ends at 12 and does not
// jump past 40.
TEST_F(PackTest, AssignedPriorityIsKeptEvenAboveTheCounter) {
    Settings* s = Settings::getInstance();
    s->setInt("QuestionsTV-prio", 40);
    s->setInt("AvailablePackCount", 2);
    Common::makeAllPacksAvailable();
    EXPECT_EQ(Pack(5).getPriority(), 40);
    EXPECT_EQ(Pack(0).getPriority(), 2);
    EXPECT_EQ(Pack(4).getPriority(), 6);
    EXPECT_EQ(Pack(6).getPriority(), 7); // 5 was skipped: it already had one
    EXPECT_EQ(Settings::getInstance()->getInt("AvailablePackCount", 0), 12);
}
