#include "platform/backend/headless/HeadlessRunner.h"

namespace platform::headless {

void HeadlessRunner::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

void HeadlessRunner::seconds(double seconds) {
    const double end = world_.time() + seconds - 1e-9;
    while (world_.time() < end) frame();
}

bool HeadlessRunner::until(const std::function<bool()>& done, double maxSeconds) {
    const double end = world_.time() + maxSeconds;
    while (!done()) {
        if (world_.time() >= end) return false;
        frame();
    }
    return true;
}

}  // namespace platform::headless
