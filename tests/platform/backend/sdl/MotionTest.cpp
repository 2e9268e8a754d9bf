/*
 * Feeds CanvasShake and FrameClock made-up times, so the tests neither wait nor depend on the
 * machine's speed. A shake is started, advanced in seconds and read through its offset, which is
 * zero before and after it. The clock turns successive time points into frame lengths, or gives
 * back a fixed one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "platform/backend/sdl/CanvasShake.h"
#include "platform/backend/sdl/FrameClock.h"

using platform::sdl::CanvasShake;
using platform::sdl::FrameClock;

TEST(CanvasShake, JoltsAtOnceFadesAndComesBackToRest) {
    CanvasShake shake;
    EXPECT_EQ(shake.offset(), platform::Vec3());
    shake.start();
    ASSERT_TRUE(shake.isShaking());
    EXPECT_NEAR(std::fabs(shake.offset().x), CanvasShake::kAmplitude, 1e-3)
        << "the first frame already moves";

    float largestLate = 0;
    const float step = 1.0f / 60.0f;
    for (float t = 0; t < CanvasShake::kDurationSeconds * 2; t += step) {
        shake.advance(step);
        // Only the last fifth counts, where the swing must have shrunk to under a quarter.
        if (t > CanvasShake::kDurationSeconds * 0.8f && shake.isShaking())
            largestLate = std::max(largestLate, std::fabs(shake.offset().x));
    }
    EXPECT_LT(largestLate, CanvasShake::kAmplitude * 0.25f) << "it fades out";
    EXPECT_FALSE(shake.isShaking());
    EXPECT_EQ(shake.offset(), platform::Vec3()) << "and ends exactly at rest";
}

TEST(CanvasShake, ASecondVibrationStartsAfreshAndBadStepsChangeNothing) {
    CanvasShake shake;
    shake.start();
    // 0.9 and 0.5 of the duration add up to 1.4, so the shake is still running below only if the
    // second start reset its time.
    shake.advance(CanvasShake::kDurationSeconds * 0.9f);
    shake.start();
    shake.advance(CanvasShake::kDurationSeconds * 0.5f);
    EXPECT_TRUE(shake.isShaking());
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) shake.advance(bad);
    EXPECT_TRUE(shake.isShaking());
}

TEST(FrameClock, MeasuresFramesButCapsAStall) {
    using namespace std::chrono;
    FrameClock clock;
    const FrameClock::Clock::time_point t0{};
    EXPECT_FLOAT_EQ(clock.next(t0), FrameClock::kFirstFrameTime);
    EXPECT_NEAR(clock.next(t0 + milliseconds(20)), 0.020f, 1e-4);
    EXPECT_FLOAT_EQ(clock.next(t0 + seconds(5)), FrameClock::kMaxFrameTime)
        << "a stall steps one capped frame";
    // The stalled frame was capped, but the clock still moved on to the 5 second mark; otherwise
    // this step would be capped too.
    EXPECT_NEAR(clock.next(t0 + seconds(5) + milliseconds(16)), 0.016f, 1e-4);
    clock.resync();
    EXPECT_FLOAT_EQ(clock.next(t0 + seconds(60)), FrameClock::kFirstFrameTime)
        << "time spent paused is not handed to the game";
}

TEST(FrameClock, AFixedFrameTimeIsExactAndABadOneIsIgnored) {
    const FrameClock::Clock::time_point t0{};
    FrameClock exact(1.0f / 32.0f);
    EXPECT_FLOAT_EQ(exact.next(t0 + std::chrono::seconds(3)), 1.0f / 32.0f);
    // NaN fails every ordered comparison, so it needs its own case beside zero and negative.
    for (float bad : {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(FrameClock(bad).fixedFrameTime().has_value());
}
