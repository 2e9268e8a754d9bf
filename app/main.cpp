#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/World.h"

namespace {
void usage() {
    std::fprintf(stderr,
                 "usage: gentou [--assets DIR] [--headless --frames N]\n"
                 "  --assets DIR   folder holding Resources/ and Scenes/ (default: assets)\n"
                 "  --headless     run without a window for N frames\n");
}
}  // namespace

int main(int argc, char** argv) {
    std::string assets = GENTOU_ASSETS_DIR;
    int frames = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--assets" && i + 1 < argc) assets = argv[++i];
        else if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (a == "--headless") continue;
        else if (a == "--help" || a == "-h") return usage(), 0;
        else return usage(), 2;
    }
    platform::World world({assets, 1});
    world.log().setEcho(true);
    platform::headless::HeadlessRunner runner(world);
    runner.frames(frames);
    std::printf("gentou: ran %d frames headless\n", frames);
    return world.log().errorCount() == 0 ? 0 : 1;
}
