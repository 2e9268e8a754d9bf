/*
 * Checks the mappings UiCamera makes between window pixels, canvas pixels and world units, and the
 * hit test that relies on them. The canvas is 640 by 1136 with its origin in the centre and y up;
 * window pixels start at the top left with y down. The whole canvas is fitted into the window and
 * scaled to two world units in height, and a view object can shift what the screen shows.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using uitest::UiWorld;

TEST(UiScreenSpace, TheUiRootScalesCanvasPixelsSoTheScreenIsTwoUnitsHigh) {
    UiWorld t;
    // Both axes take the factor of the height, so nothing is stretched: the right edge at 320
    // canvas pixels lies at 320 * 2 / 1136, about 0.563 world units.
    EXPECT_FLOAT_EQ(t.root->localScale().x, 2.0f / 1136.0f);
    EXPECT_FLOAT_EQ(t.root->localScale().y, 2.0f / 1136.0f);
    // The talk text's place in canvas pixels, in world units.
    SceneObject* text = t.w.createObject("FullLabel", t.root);
    text->setLocalPosition({-264, -153, 0});
    EXPECT_TRUE(nearlyEqual(text->worldPosition(), t.camera->canvasToWorld({-264, -153, 0})));
    EXPECT_TRUE(nearlyEqual(t.camera->canvasToWorld({0, 568, 0}), {0, 1, 0}));
    EXPECT_TRUE(nearlyEqual(t.camera->canvasToWorld({320, -568, 0}), {320.0f * 2 / 1136, -1, 0}));
}

TEST(UiScreenSpace, WindowsOfAnyShapeShowTheWholeCanvasCentredWithBars) {
    struct Case {
        const char* name;
        int width, height;
        ScreenRect viewport;
        Vec3 screen;  // a window pixel
        Vec3 canvas;  // the canvas point it shows
        bool onCanvas;
    };
    // The scale is the smaller of width / 640 and height / 1136, and the space left over is split
    // into two equal bars. At 320 by 1136 it is 0.5, so the viewport is 320 by 568 with 284 above
    // and below; pixel y 100 then maps to canvas y 568 - (100 - 284) / 0.5 = 936, beyond the edge
    // at 568.
    const Case cases[] = {
        {"canvas size, top left", 640, 1136, {0, 0, 640, 1136}, {0, 0, 0}, {-320, 568, 0}, true},
        {"canvas size, centre", 640, 1136, {0, 0, 640, 1136}, {320, 568, 0}, {0, 0, 0}, true},
        {"canvas size, bottom right",
         640,
         1136,
         {0, 0, 640, 1136},
         {640, 1136, 0},
         {320, -568, 0},
         true},
        {"wide window: bars left and right",
         1280,
         1136,
         {320, 0, 640, 1136},
         {320, 0, 0},
         {-320, 568, 0},
         true},
        {"wide window, in the left bar",
         1280,
         1136,
         {320, 0, 640, 1136},
         {100, 568, 0},
         {-540, 0, 0},
         false},
        {"tall window: bars above and below",
         320,
         1136,
         {0, 284, 320, 568},
         {0, 284, 0},
         {-320, 568, 0},
         true},
        {"tall window, in the top bar",
         320,
         1136,
         {0, 284, 320, 568},
         {160, 100, 0},
         {0, 936, 0},
         false},
        {"desktop window",
         1920,
         1080,
         {(1920 - 640 * 1080.0f / 1136) / 2, 0, 640 * 1080.0f / 1136, 1080},
         {960, 540, 0},
         {0, 0, 0},
         true},
    };
    for (const Case& c : cases) {
        UiWorld t;
        t.camera->setScreenSize(c.width, c.height);
        const ScreenRect v = t.camera->viewport();
        EXPECT_NEAR(v.x, c.viewport.x, 1e-3) << c.name;
        EXPECT_NEAR(v.y, c.viewport.y, 1e-3) << c.name;
        EXPECT_NEAR(v.width, c.viewport.width, 1e-3) << c.name;
        EXPECT_NEAR(v.height, c.viewport.height, 1e-3) << c.name;
        // Points in the bars convert both ways as well, without clamping, so isOnCanvas is what
        // tells them apart.
        EXPECT_TRUE(nearlyEqual(t.camera->screenToCanvas(c.screen), c.canvas, 1e-3f)) << c.name;
        EXPECT_TRUE(nearlyEqual(t.camera->canvasToScreen(c.canvas), c.screen, 1e-3f)) << c.name;
        EXPECT_EQ(t.camera->isOnCanvas(c.screen), c.onCanvas) << c.name;
        const Vec3 world = t.camera->screenToWorld(c.screen);
        EXPECT_TRUE(nearlyEqual(world, t.camera->canvasToWorld(c.canvas), 1e-5f)) << c.name;
        EXPECT_TRUE(nearlyEqual(t.camera->worldToScreen(world), c.screen, 1e-3f)) << c.name;
    }
}

TEST(UiScreenSpace, TheSameButtonIsHitAtBothWindowSizes) {
    for (auto [w, h] : {std::pair{640, 1136}, std::pair{1920, 1080}}) {
        UiWorld t;
        t.camera->setScreenSize(w, h);
        SceneObject* b = t.button("button", 5, {200, -400, 0}, {80, 60, 0});
        const Vec3 centre = t.camera->canvasToScreen({200, -400, 0});
        EXPECT_EQ(t.camera->hitTest(centre), b) << w;
        // The button reaches 40 by 30 canvas pixels from its centre, so 39 and 29 are just inside
        // a corner and 41 is past the side; the scale turns these into window pixels.
        const float s = t.camera->screenScale();
        EXPECT_EQ(t.camera->hitTest({centre.x + 39 * s, centre.y + 29 * s, 0}), b) << w;
        EXPECT_EQ(t.camera->hitTest({centre.x + 41 * s, centre.y, 0}), nullptr) << w;
    }
}

TEST(UiScreenSpace, TheViewFollowsItsViewObjectSoAShakenCameraMovesWhatATapHits) {
    UiWorld t;
    SceneObject* eye = t.w.createObject("Camera");
    t.camera->setViewObject(eye);
    const Vec3 screen = t.camera->canvasToScreen({0, 0, 0});
    EXPECT_TRUE(nearlyEqual(t.camera->screenToWorld(screen), {0, 0, 0}));
    eye->setLocalPosition({0.02f, 0, -10});
    EXPECT_TRUE(nearlyEqual(t.camera->screenToWorld(screen), {0.02f, 0, 0}))
        << "world units; z ignored";
    EXPECT_TRUE(nearlyEqual(t.camera->worldToScreen({0.02f, 0, 0}), screen, 1e-3f));
}

TEST(UiScreenSpace, ANonsenseWindowSizeIsRefused) {
    UiWorld t;
    // The valid height is dropped together with the zero width: both keep their former values.
    t.camera->setScreenSize(0, 500);
    EXPECT_EQ(t.camera->screenWidth(), 640);
    EXPECT_EQ(t.camera->screenHeight(), 1136);
    EXPECT_EQ(t.w.log().errorCount(), 1);
}
