#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sdl {

// Code points of UTF-8 text; a byte that does not start a valid sequence reads as U+FFFD, so
// text from scene data or tables never stops the drawing.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

// Breaks a label's text into the lines it is drawn as. "\n" and the typewriter's "@" end a
// line ("\r" is dropped, for tables written with CR LF). With a positive `maxWidth` a line
// longer than that is wrapped: between any two characters (Japanese has no spaces), after the
// last space when that keeps a Latin word whole, and never with a closing mark such as "。" or
// "」" at the start of a line (it hangs at the end of the line before instead). `advance` gives
// a character's width in the same unit as `maxWidth`.
std::vector<std::string> layoutLines(std::string_view text, float maxWidth,
                                     const std::function<float(char32_t)>& advance);

}  // namespace platform::sdl
