#pragma once

#include <cstddef>
#include <string>

// The arithmetic of the power check, kept exact to the game as it was first shipped: power
// values are floats, printed with 7 significant digits, and a value whose print is longer than
// "0.3" is rounded to two decimals (in double, halves to even) before it is tested. These are
// pure functions so that every case can be checked in a table.
namespace PowerMath {

// Significant digits of the printed value.
inline constexpr int kTextDigits = 7;
// A print of at most this many characters ("0", "1", "0.3") is tested as it is.
inline constexpr std::size_t kPlainTextLength = 3;
// The warning band in which a video is offered, compared as floats: 0.3f itself is inside,
// the next float above it is not.
inline constexpr float kOfferBandLow = 0.25f;
inline constexpr float kOfferBandHigh = 0.3f;

// The value in the general format with 7 significant digits: "0.3", "0.25", "0.2999999",
// "1.490116E-08" (scientific below 1E-04 and from 1E+07, trailing zeros dropped).
std::string generalText(float value);

// Nearest whole number, a tie going to the even one (2.5 -> 2, 3.5 -> 4), whatever the
// floating-point rounding mode.
double roundHalfEven(double value);

// The value rounded to two decimals: widened to double, scaled by 100, rounded halves to even,
// scaled back and narrowed to float (0.125 -> 0.12, 0.375 -> 0.38, 0.004 -> 0).
float roundToHundredths(float value);

// What the power check tests: the value itself when its print is short, else the value rounded
// to two decimals. Float noise near a step such as 0.29999998 becomes 0.3, tiny noise near 0
// becomes 0. `rounded` (optional) says whether it was rounded.
float settle(float value, bool* rounded = nullptr);

// 0.25f <= value <= 0.3f.
bool inOfferBand(float value);

}  // namespace PowerMath
