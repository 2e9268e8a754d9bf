#pragma once

#include <cstdint>

namespace platform {

// The one random source game code uses (never std::rand). A fixed algorithm (splitmix64 seeding
// xoshiro256**) so a seed replays the same game on every build.
class Random {
  public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t next();
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    float value();

  private:
    uint64_t s_[4] = {};
};

}  // namespace platform
