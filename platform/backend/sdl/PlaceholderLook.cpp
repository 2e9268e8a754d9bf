/*
 * Gives a sprite without an image a flat colour, a darker edge and a caption. The colour comes
 * from a hash of the sprite's name, turned into a hue at fixed saturation and value. The caption
 * starts with that name, then placeholderLook() climbs from the object through its parents until
 * one of them is in the subject table. Nothing is kept between calls, so equal names on equally
 * named objects look alike.
 */
#include "platform/backend/sdl/PlaceholderLook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/core/Object.h"

namespace platform::sdl {

namespace {

struct Subject {
    std::string_view object;  // template name, without "(Clone)"
    std::string_view name;
};

// The places by their background (place n is "Bg" + n in two digits) and the characters by
// their portrait template ("Chara" + n), as the speaker table names them.
constexpr std::array kSubjects{
    Subject{"Bg01", "教室 classroom"},
    Subject{"Bg02", "廊下 corridor"},
    Subject{"Bg03", "体育館 gym"},
    Subject{"Bg04", "図書室 library"},
    Subject{"Bg05", "視聴覚室 audio-visual room"},
    Subject{"Bg06", "玄関ホール entrance hall"},
    Subject{"Bg07", "中庭 courtyard"},
    Subject{"Bg10", "暗転 (opening, stages 8 and 9)"},
    Subject{"Bg12", "法廷 court"},
    Subject{"Chara1", "アリス"},
    Subject{"Chara3", "三月ウサギ"},
    Subject{"Chara4", "チェシャ猫"},
    Subject{"Chara5", "ハートの女王"},
    Subject{"Chara6", "いかれ帽子屋"},
    Subject{"Chara7", "トゥイードル・ダム"},
    Subject{"Chara8", "トゥイードル・ディー"},
    Subject{"Chara9", "双子"},
    Subject{"Chara10", "イモムシ先生"},
    Subject{"Chara11", "赤の王様"},
    Subject{"Chara12", "眠りネズミ"},
    Subject{"Chara13", "白ウサギ"},
    Subject{"Chara14", "トランプ兵"},
    Subject{"Chara22", "宇佐春美 / 猫塚千明"},
    Subject{"Chara33", "赤の王様"},
};

constexpr std::string_view kCloneSuffix = "(Clone)";

// Saturation and value of placeholder colours: clear enough to tell apart, dark enough for
// white captions.
constexpr float kSaturation = 0.55f;
constexpr float kValue = 0.70f;
// Applied to each fill channel and cut to a whole number: 200 gives an edge of 110, 101 gives 55.
constexpr float kEdgeShade = 0.55f;

// The 32-bit FNV-1a hash. The multiplication is meant to wrap around at 32 bits. std::hash would
// not do here, as its results may differ between standard libraries.
uint32_t fnv1a(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        // Without the cast, a UTF-8 byte of 0x80 or more would be negative where char is signed
        // and would flip the upper 24 bits too, so colours would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

unsigned char channel(float v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The hue is a fraction of a full turn. Hue 0.25 with s 0.55 and v 0.70 gives h 1.5, c 0.385, x
// 0.1925 and m 0.315: sector 1, so red 0.5075, green 0.70, blue 0.315.
Color32 fromHsv(float hue, float s, float v) {
    const float c = v * s;
    const float h = hue * 6.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    const float m = v - c;
    return {channel(r + m), channel(g + m), channel(b + m), 255};
}

}  // namespace

Color32 placeholderColor(std::string_view spriteName) {
    constexpr float kHueSteps = 360.0f;
    // The remainder is 0 to 359, so the hue stays below a full turn. Two names may land on the
    // same step.
    const float hue = static_cast<float>(fnv1a(spriteName) % 360u) / kHueSteps;
    return fromHsv(hue, kSaturation, kValue);
}

std::optional<std::string> knownSubject(std::string_view objectName) {
    // A copy of a copy is still the same place or character.
    while (objectName.ends_with(kCloneSuffix)) objectName.remove_suffix(kCloneSuffix.size());
    // Whole names are compared, so "Chara1" does not catch "Chara10".
    for (const Subject& s : kSubjects)
        if (s.object == objectName) return std::string(s.name);
    return std::nullopt;
}

PlaceholderLook placeholderLook(const SceneObject& object, std::string_view spriteName) {
    PlaceholderLook look;
    look.fill = placeholderColor(spriteName);
    look.edge = {static_cast<unsigned char>(look.fill.r * kEdgeShade),
                 static_cast<unsigned char>(look.fill.g * kEdgeShade),
                 static_cast<unsigned char>(look.fill.b * kEdgeShade), 255};
    look.caption = std::string(spriteName);
    // The object itself is tried first and the nearest match ends the climb.
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (auto subject = knownSubject(o->name())) {
            look.caption += look.caption.empty() ? *subject : "\n" + *subject;
            break;
        }
    }
    return look;
}

}  // namespace platform::sdl
