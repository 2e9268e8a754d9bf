#pragma once

#include <array>
#include <string_view>

// The sprite names the code itself switches sprites to, rather than taking them from the scene
// data or the script tables. Each is written here once, for the code that sets it and for the
// data checker, which asks that every one has a look or a picture.
namespace SpriteName {

inline constexpr const char* kVideoButtonOn = "Button_CM";
inline constexpr const char* kVideoButtonOff = "Button_CM_off";
inline constexpr const char* kOkButton = "Button_OK";
inline constexpr const char* kOkButtonOff = "Button_OK_off";
inline constexpr const char* kClearedLogo = "top_clear";
inline constexpr const char* kVibeOn = "vibe_on";
inline constexpr const char* kVibeOff = "vibe_off";
inline constexpr const char* kReviewButtonUsed = "Button_review_off";
inline constexpr const char* kReviewTextUsed = "Text_review2";

// The help's pages, "help1" .. "help3", in the title and in a stage.
inline constexpr const char* kHelpPagePrefix = "help";
inline constexpr int kHelpPages = 3;
// The card a stage opens and closes with: "start_" + the stage's number.
inline constexpr const char* kStageCardPrefix = "start_";

struct Switched {
    std::string_view name;
    std::string_view where;
};
inline constexpr std::array kSwitched{
    Switched{kVideoButtonOn, "the power pop-up's video button, offered"},
    Switched{kVideoButtonOff, "the power pop-up's video button, not offered"},
    Switched{kOkButton, "wrong mode's and the trial's OK button"},
    Switched{kOkButtonOff, "the trial's OK button, not yet usable"},
    Switched{kClearedLogo, "the title's logo once the game is cleared"},
    Switched{kVibeOn, "the vibration switch, on"},
    Switched{kVibeOff, "the vibration switch, off"},
    Switched{kReviewButtonUsed, "the review button, used"},
    Switched{kReviewTextUsed, "the review text, used"},
};

}  // namespace SpriteName
