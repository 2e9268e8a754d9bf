#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::sdl {

// A face inside a font file (collections such as NotoSansCJK-Regular.ttc hold several).
struct FontFace {
    std::filesystem::path file;
    int index = 0;
    std::string family;
};

// Finds, through fontconfig, a face that covers Japanese: Noto Sans CJK JP (Debian's
// fonts-noto-cjk) when installed, else whatever fontconfig offers for Japanese. Nothing when no
// installed face has kana and kanji; `error` then says what to install.
std::optional<FontFace> findJapaneseFont(std::string& error);
// Frees what fontconfig keeps after a look-up (its configuration and caches); the next look-up
// loads them again.
void releaseFontLookup();

}  // namespace platform::sdl
