#include "platform/backend/sdl/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <array>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform::sdl {

namespace {

constexpr const char* kPreferredFamily = "Noto Sans CJK JP";
constexpr const char* kLanguage = "ja";
// A kana, a kanji and the ideographic full stop: a face with all three can set the game's text.
constexpr std::array<FcChar32, 3> kProbeCharacters{0x3042, 0x5E7B, 0x3002};

bool coversJapanese(FcPattern* font) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) return false;
    for (FcChar32 c : kProbeCharacters)
        if (!FcCharSetHasChar(chars, c)) return false;
    return true;
}

std::optional<FontFace> faceOf(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    FontFace face;
    face.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
        face.family = reinterpret_cast<const char*>(family);
    return face;
}

}  // namespace

std::optional<FontFace> findJapaneseFont(std::string& error) {
#if defined(__SANITIZE_ADDRESS__)
    // fontconfig loses a few bytes while it parses its own configuration files; that is
    // fontconfig's to mend, and the leak checker should not fail our tests over it.
    __lsan::ScopedDisabler fontconfigLeaks;
#endif
    if (!FcInit()) {
        error = "fontconfig cannot start";
        return std::nullopt;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kPreferredFamily));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(kLanguage));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    std::optional<FontFace> face;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        if (coversJapanese(match)) face = faceOf(match);
        FcPatternDestroy(match);
    }
    // The best match may lack kana (a system without the preferred family): take the first
    // face in fontconfig's order that has them.
    if (!face) {
        if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            for (int i = 0; i < fonts->nfont && !face; ++i) {
                FcPattern* candidate = FcFontRenderPrepare(nullptr, pattern, fonts->fonts[i]);
                if (!candidate) continue;
                if (coversJapanese(candidate)) face = faceOf(candidate);
                FcPatternDestroy(candidate);
            }
            FcFontSetDestroy(fonts);
        }
    }
    FcPatternDestroy(pattern);
    std::error_code ec;
    if (face && std::filesystem::is_regular_file(face->file, ec)) return face;
    error = "no installed font covers Japanese (install fonts-noto-cjk); labels are not drawn";
    return std::nullopt;
}

void releaseFontLookup() {
    FcFini();
}

}  // namespace platform::sdl
