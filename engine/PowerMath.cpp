#include "engine/PowerMath.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace PowerMath {

namespace {
// Two decimals.
constexpr double kHundred = 100.0;
constexpr double kHalf = 0.5;
// Room for "-1.234567E-38" and the terminator.
constexpr std::size_t kTextBuffer = 32;
}  // namespace

std::string generalText(float value) {
    std::array<char, kTextBuffer> text{};
    // %G switches to E notation with two exponent digits below 1E-04 and from 1E+<digits>.
    const int n =
        std::snprintf(text.data(), text.size(), "%.*G", kTextDigits, static_cast<double>(value));
    return n < 0 ? std::string() : std::string(text.data());
}

double roundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff < kHalf) return down;
    if (diff > kHalf) return down + 1.0;
    // Exactly half way: the even neighbour.
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

float roundToHundredths(float value) {
    const double scaled = static_cast<double>(value) * kHundred;
    return static_cast<float>(roundHalfEven(scaled) / kHundred);
}

float settle(float value, bool* rounded) {
    const bool longText = generalText(value).size() > kPlainTextLength;
    if (rounded) *rounded = longText;
    return longText ? roundToHundredths(value) : value;
}

bool inOfferBand(float value) {
    return value >= kOfferBandLow && value <= kOfferBandHigh;
}

}  // namespace PowerMath
