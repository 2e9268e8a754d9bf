#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/PowerMath.h"

namespace {

// The float just above or below a value: the band and the rounding are decided on such values.
float above(float v) {
    return std::nextafter(v, 2.0f);
}
float below(float v) {
    return std::nextafter(v, -2.0f);
}

}  // namespace

// One row per value the power check may see: how it prints, what the check tests, and whether
// that lies in the warning band.
TEST(PowerMath, ThePrintDecidesTheRoundingAndTheSettledValueDecidesTheBand) {
    struct Case {
        const char* what;
        float in;
        const char* text;
        bool rounded;
        float settled;
        bool inBand;
    };
    const Case cases[] = {
        {"zero", 0.0f, "0", false, 0.0f, false},
        {"full", 1.0f, "1", false, 1.0f, false},
        {"one decimal stays", 0.1f, "0.1", false, 0.1f, false},
        {"the band's top", 0.3f, "0.3", false, 0.3f, true},
        {"0.30000001 is the float 0.3", 0.30000001f, "0.3", false, 0.3f, true},
        {"the float above 0.3 prints short and stays above the band", above(0.3f), "0.3", false,
         above(0.3f), false},
        {"0.2999999 prints long and rounds to 0.3", 0.2999999f, "0.2999999", true, 0.3f, true},
        {"0.35 - 0.05 prints short and stays just under 0.3", 0.35f - 0.05f, "0.3", false,
         0.35f - 0.05f, true},
        {"the band's bottom", 0.25f, "0.25", true, 0.25f, true},
        {"the float below 0.25 rounds up into the band", below(0.25f), "0.25", true, 0.25f, true},
        {"under the band", 0.24f, "0.24", true, 0.24f, false},
        {"inside the band", 0.28f, "0.28", true, 0.28f, true},
        {"noise near 0 in E notation", 1.490116e-08f, "1.490116E-08", true, 0.0f, false},
        {"1E-05", 0.00001f, "1E-05", true, 0.0f, false},
        {"0.0001 stays in fixed notation", 0.0001f, "0.0001", true, 0.0f, false},
        {"a tie goes down to the even digit", 0.125f, "0.125", true, 0.12f, false},
        {"a tie goes up to the even digit", 0.375f, "0.375", true, 0.38f, false},
        {"0.6499 rounds to 0.65", 0.6499f, "0.6499", true, 0.65f, false},
        {"0.004 rounds to 0", 0.004f, "0.004", true, 0.0f, false},
        {"0.006 rounds to 0.01", 0.006f, "0.006", true, 0.01f, false},
        {"the float 0.005 lies under the tie", 0.005f, "0.005", true, 0.0f, false},
        {"a penalty keeps its sign", -0.05f, "-0.05", true, -0.05f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PowerMath::generalText(c.in), c.text);
        bool rounded = !c.rounded;
        const float settled = PowerMath::settle(c.in, &rounded);
        EXPECT_EQ(rounded, c.rounded);
        // Exact: the value is the one float the game would have tested.
        EXPECT_EQ(settled, c.settled);
        EXPECT_EQ(PowerMath::inOfferBand(settled), c.inBand);
    }
}

TEST(PowerMath, RoundingIsHalfToEvenInDoubleWhateverTheSign) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {{2.5, 2},   {3.5, 4},       {-2.5, -2},     {-3.5, -4},
                          {12.5, 12}, {2.4999999, 2}, {2.5000001, 3}, {0.49999999999999994, 0},
                          {-0.4, 0},  {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PowerMath::roundHalfEven(c.in), c.out);
    }
    // Narrowed back to float: the result is the float nearest the two-decimal value.
    EXPECT_EQ(PowerMath::roundToHundredths(0.135f), 0.14f) << "0.135f is a little above the tie";
    EXPECT_EQ(PowerMath::roundToHundredths(0.994f), 0.99f);
    EXPECT_EQ(PowerMath::roundToHundredths(0.996f), 1.0f);
}
