#pragma once

#include <string>

namespace platform {

// A text resource as loaded from assets/Resources: its resource path and its whole text
// (UTF-8, a leading byte-order mark already removed).
struct TextAsset {
    std::string name;
    std::string text;
};

}  // namespace platform
