/*
 * Checks what entering the Game scene sets up: the GameManager fills its talk window record and
 * asks the StageFactory for the stage of the chosen number. A number with no registered stage
 * leads to the loading scene with the title as its target. The factory's own limits are tested
 * separately, without a world.
 */
#include <gtest/gtest.h>

#include "GameTestWorld.h"
#include "engine/ItemManager.h"
#include "platform/ui/Label.h"

using namespace platform;

TEST(GameManager, FillsTheTalkWindowRecordAndAddsTheStageOfTheNumber) {
    GameTestWorld t;
    // Has to come before enter(3), which loads the scene and runs the stage's first frame.
    t.setTables(3, stageTable({}));
    t.enter(3);
    GameManager* g = t.gm();
    ASSERT_NE(g, nullptr);
    const TalkObj& talk = g->C_TalkObj;
    ASSERT_TRUE(talk.goParrent);
    EXPECT_EQ(talk.goParrent->name(), "TalkCommon");
    EXPECT_EQ(talk.goWindow->name(), "Window");
    EXPECT_EQ(talk.goTap->name(), "Tap");
    EXPECT_TRUE(talk.uilFullLabel);
    EXPECT_TRUE(talk.uilTalkCharaText);
    EXPECT_FALSE(g->goTalkCommon) << "taken into the record, then cleared";
    // The game's code places the talk text at this spot of the window.
    EXPECT_EQ(talk.goFullLabel->localPosition(), Vec3(-264, -153, 0));

    TestStage* stage = t.stage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(t.stagesAdded, 1);
    EXPECT_EQ(stage->GC_GameManager.get(), g);
    EXPECT_EQ(stage->GC_ItemManager.get(), g->gameObject().getComponent<ItemManager>());
    EXPECT_EQ(stage->journal.front(), "resetTalkSave") << "the first frame of a new stage ran";
    EXPECT_EQ(t.w.log().errorCount(), 0);
}

TEST(GameManager, AStageNumberWithoutAStageAddsNoneAndGoesToTheTitleThroughTheLoadingScene) {
    // 0, 10 and -1 lie outside the factory's range, while 4 is inside it but has no stage
    // registered.
    for (int number : {0, 10, -1, 4}) {
        GameTestWorld t;
        int added = 0;
        // Assigning to the member keeps its address, so the world, which was given a pointer to
        // it, sees the new, emptier factory.
        t.stages = StageFactory();
        for (int n : {1, 2, 3, 5, 6, 7, 8, 9})  // 4 stays unregistered
            t.stages.add(n, [&added](SceneObject& o) -> StgBase* {
                ++added;
                return o.addComponent<TestStage>();
            });
        t.enter(number);
        EXPECT_EQ(added, 0) << number;
        EXPECT_EQ(t.app->strLoadScene, "Title") << number;
        // The loading scene is an empty one here, so the trip stops in it with Title still waiting
        // as the target.
        EXPECT_EQ(t.w.sceneName(), "Load") << number << ": not the Game scene again";
        EXPECT_TRUE(t.w.log().contains("no stage class for stage number " + std::to_string(number)))
            << number;
    }
}

TEST(StageFactory, RefusesStageNumbersOutsideOneToNine) {
    StageFactory f;
    EXPECT_FALSE(f.add<TestStage>(0));
    EXPECT_FALSE(f.add<TestStage>(10));
    EXPECT_TRUE(f.add<TestStage>(9));
    EXPECT_FALSE(f.has(0));
    EXPECT_TRUE(f.has(9));
}
