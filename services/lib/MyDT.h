#pragma once

namespace MyLib {

// Shared data types of the game's helpers.
struct MyDT {
    // How a button finds the object its method name goes to. The values are stored in scene data.
    enum class EnumBtnTarget {
        AppManager = 0,     // the object tagged "AppManager"
        SceneManager = 1,   // the object tagged "SceneManager"
        SocialManager = 2,  // the object tagged "SocialManager"
        Other = 3,          // the active object named strTOName
        Self = 4,           // the tapped object
        Parrent = 5,        // its parent
        BgScript = 6,       // the object tagged "BgScript"
    };
};

}  // namespace MyLib
