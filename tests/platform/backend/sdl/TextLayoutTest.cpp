/*
 * Checks the text code that needs neither SDL nor a font: splitting text into lines, and
 * converting between UTF-8 and code points. The layout takes a function giving each character's
 * width, so the tests pass in simple made-up widths and can count by hand where lines break.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/sdl/TextLayout.h"

using platform::sdl::decodeUtf8;
using platform::sdl::encodeUtf8;
using platform::sdl::layoutLines;
using Lines = std::vector<std::string>;

namespace {
// Every character one unit wide: widths read as character counts.
float unit(char32_t) {
    return 1.0f;
}
}  // namespace

TEST(TextLayout, BreaksAndWrapsLikeTheTalkWindow) {
    struct Case {
        const char* what;
        std::string text;
        float width;
        Lines expect;
    };
    // Width 0 turns wrapping off, which isolates the break characters. With wrapping on, "to be
    // or" at width 6 keeps "to be" (5) because adding " or" would make 8. Closing punctuation may
    // overrun: "あいうえ。" is five units in a line of four. The last row has a line narrower than any
    // character, where one must still be placed or the loop would never end.
    const Case cases[] = {
        {"empty text draws no line", "", 10, {}},
        {"the typewriter's @ ends a line", "AB@C", 0, {"AB", "C"}},
        {"a line feed ends a line", "AB\nC", 0, {"AB", "C"}},
        {"CR LF from a table is one break", "AB\r\nC", 0, {"AB", "C"}},
        {"an empty line between two breaks stays", "A@@B", 0, {"A", "", "B"}},
        {"a trailing break leaves an empty last line", "A@", 0, {"A", ""}},
        {"no width: no wrapping", "あいうえおかきくけこ", 0, {"あいうえおかきくけこ"}},
        {"Japanese wraps between any two characters",
         "あいうえおかきくけこ",
         4,
         {"あいうえ", "おかきく", "けこ"}},
        {"a full stop never starts a line", "あいうえ。お", 4, {"あいうえ。", "お"}},
        {"a closing bracket hangs with the stop before it",
         "あいう」。え",
         3,
         {"あいう」。", "え"}},
        {"a Latin word moves whole to the next line", "to be or", 4, {"to", "be", "or"}},
        {"the space where a line breaks is not drawn", "to be or", 6, {"to be", "or"}},
        {"a word longer than the line is cut", "abcdefgh", 3, {"abc", "def", "gh"}},
        {"wrapping applies inside each broken line",
         "あいうえお@かき",
         3,
         {"あいう", "えお", "かき"}},
        {"a line one character wide still advances", "あいう", 0.5f, {"あ", "い", "う"}},
    };
    for (const Case& c : cases) EXPECT_EQ(layoutLines(c.text, c.width, unit), c.expect) << c.what;
}

TEST(TextLayout, UsesEachCharactersOwnWidth) {
    // Kana two units, ASCII one: "ab" fits beside one kana in a line of four.
    auto advance = [](char32_t c) { return c < 0x80 ? 1.0f : 2.0f; };
    // 1 + 1 + 2 fills the first line exactly, so an exact fit must not wrap; the other two kana
    // make 2 + 2.
    EXPECT_EQ(layoutLines("abあいう", 4, advance), (Lines{"abあ", "いう"}));
}

TEST(TextLayout, BrokenUtf8BecomesReplacementCharactersNotACrash) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string expect;
    };
    // In these rows each byte of a malformed sequence gives its own U+FFFD, and ASCII after it
    // survives. Some literals are split because a hex escape would swallow a following A or B as
    // further digits.
    const Case cases[] = {
        {"plain", "Aあ", U"Aあ"},
        {"four-byte character", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"lone continuation byte",
         "A\x80"
         "B",
         U"A\uFFFDB"},
        {"cut-off sequence at the end", "A\xE3\x81", U"A\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate half", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a lead byte followed by ASCII",
         "\xE3"
         "AB",
         U"\uFFFDAB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUtf8(c.bytes), c.expect) << c.what;
        // The result is dropped: the call only has to come back from broken bytes at a width
        // narrow enough to wrap.
        EXPECT_NO_FATAL_FAILURE(layoutLines(c.bytes, 2, unit)) << c.what;
    }
    // The sample mixes one-, three- and four-byte characters, so each of those lengths must
    // survive the round trip.
    EXPECT_EQ(encodeUtf8(decodeUtf8("幻灯審問 A\U0001F600")), "幻灯審問 A\U0001F600");
}
