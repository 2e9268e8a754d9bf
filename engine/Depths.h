#pragma once

// The ladder of draw and tap depths in the Game scene, low to high: a widget of a higher depth
// is drawn over and takes the taps of one below it. The scene and the templates carry their
// depths as data; these names are the rungs the code sets or places things between, and the
// data keeps to them.
namespace Depth {
constexpr int kPlacePicture = 60;       // a place background (Bg_still/Bg..)
constexpr int kPlaceOverlay = 61;       // pictures on a place: the desk's pick-up, court views
constexpr int kIdleMask = 64;           // the mask between talks: the place's figures above
constexpr int kMoveMenuGray = 67;       // the gray screen of the move menu
constexpr int kStillCover = 68;         // the black cover behind a still
constexpr int kPortrait = 70;           // a standing figure, over the idle mask
constexpr int kStill = 71;              // a still, over the figure
constexpr int kCharaComment = 72;       // a figure's speech bubble
constexpr int kTalkMask = 79;           // the mask while a talk runs: the figures below
constexpr int kPowerGauge = 150;        // the power gauges (the hidden one just under)
constexpr int kMainButtons = 200;       // move, search, file, menu, help and the ad panel
constexpr int kMoveMask = 300;          // the mask while the move menu is open
constexpr int kSearchMask = 400;        // the mask in search mode: the spots above
constexpr int kSearchSpot = 402;        // a place's search spot
constexpr int kItemSpot = 403;          // a pick-up that is a spot of its own
constexpr int kTalkWindow = 1000;       // the talk window; its title, text and tap area above
constexpr int kTalkWindowTap = 1003;    // the talk window's tap area
constexpr int kGrayScreen = 1200;       // the gray screen unless its user sets another
constexpr int kGrayOverZoom = 1201;     // the gray screen over a zoom view
constexpr int kFileMask = 1300;         // the mask while the file or the help is open
constexpr int kHelpGray = 1300;         // the gray screen behind the help, like the file
constexpr int kOfferGray = 4999;        // the gray screen behind the video offer and its pop-ups
constexpr int kZoomView = 6000;         // the zoom view of a card
constexpr int kZoomButtons = 6003;      // its close and detail-picture buttons
constexpr int kGrayUnderDetail = 6004;  // the gray screen under a card's detail picture
constexpr int kFlash = 9000;            // flashes, marks and the black cover of a new stage
constexpr int kFade = 10000;            // fades to and from black
constexpr int kAdPlaceholder = 20000;   // the rewarded video's placeholder
constexpr int kInputBlocker = 30000;    // the full-screen blocker of the scene changes
}  // namespace Depth
