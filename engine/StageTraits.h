#pragma once

#include <string>

// The rules in which single stages differ from the engine's default, set by the stage's
// constructor. The defaults are a stage with none of them. Which stages set what:
//   fileTapMask          stage 3 Keep; stages 5 and 6 AskStage
//   wrongMode            stage 2 "WrongModePart1", entry 0.15; stage 4 "WrongModePart2", 0.2
//   filesTwins           stage 3 false
//   laterChara3Picture   stages 5 to 9 true
struct StageTraits {
    // What setMask does with the mask after a first tap on a file icon.
    enum class FileTapMask {
        Idle,      // back to the idle depth
        Keep,      // left where it is
        AskStage,  // the stage's chkItemUsePossible decides
    };
    FileTapMask fileTapMask = FileTapMask::Idle;

    // Wrong mode: the picture placed under the bottom layer (empty: none), what entering it
    // again costs (the first entry of a run is free), and what finding the contradiction (hit)
    // or missing it costs and plays (0 rows: the stage has no wrong mode). `spotPower` is what
    // a tap on the contradiction stakes before OK confirms it (stage 4 stakes 0.2 and pays 0.3).
    struct WrongMode {
        std::string picture;
        float entryCost = 0;
        float hitPower = 0, missPower = 0;
        int hitRow = 0, missRow = 0;
        float spotPower = 0;
    };
    WrongMode wrongMode;

    // A line of the twins (portraits 7, 8, 9) files their entry "Chara9".
    bool filesTwins = true;

    // The entry "Chara3" shows the picture the stage's setForSangatuTaiou names.
    bool laterChara3Picture = false;
};
