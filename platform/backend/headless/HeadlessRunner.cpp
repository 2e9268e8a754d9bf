#include "platform/backend/headless/HeadlessRunner.h"

namespace platform::headless {

void HeadlessRunner::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

// The same slack as the scheduler's waits, so that seconds(t) ends on the frame a wait of t
// begun now would end (1 s at 50 fps is 50 frames even though 0.02 is stored a little short).
void HeadlessRunner::seconds(double seconds) {
    const double end = world_.time() + seconds;
    while (world_.time() + Scheduler::kTimeEpsilon < end) frame();
}

bool HeadlessRunner::until(const std::function<bool()>& done, double maxSeconds) {
    const double end = world_.time() + maxSeconds;
    while (!done()) {
        if (world_.time() + Scheduler::kTimeEpsilon >= end) return false;
        frame();
    }
    return true;
}

}  // namespace platform::headless
