#pragma once

#include "app/Game.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/headless/RecordingAudioOutput.h"
#include "platform/backend/headless/RecordingDevice.h"
#include "tools/autoplay/Route.h"

// One game on the headless back end, as `gentou --headless` runs it: the game with its recording
// audio and device, a fixed-step runner and a route player over it. The autoplayer, the
// benchmarks and the playthrough tests all drive the game this way.
struct HeadlessGame {
    explicit HeadlessGame(const Game::Config& config) : game(config) {
        game.useBackend(audio, device);
    }

    Game game;
    platform::headless::RecordingAudioOutput audio{game.world()};
    platform::headless::RecordingDevice device{game.world().log()};
    platform::headless::HeadlessRunner run{game.world()};
    autoplay::RoutePlayer player{game.world(), run};
};
