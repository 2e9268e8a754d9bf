/*
 * Splits a label into drawn lines by working on whole code points: the text is decoded from UTF-8,
 * cut into paragraphs at line marks, wrapped by measured width, and each line is encoded back to
 * UTF-8. Widths come only from the caller's advance function, so nothing here depends on a font.
 */
#include "platform/backend/sdl/TextLayout.h"

namespace platform::sdl {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLineBreakMark = U'@';

// Marks that close a phrase: a line does not start with one.
constexpr std::u32string_view kClosingMarks =
    U"、。，．,.!?！？)）」』】〕〉》”’ー…ゃゅょっャュョッァィゥェォぁぃぅぇぉ";

bool isClosingMark(char32_t c) {
    return kClosingMarks.find(c) != std::u32string_view::npos;
}
bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}
// ASCII only, punctuation and digits included; an accented letter does not count, so a line may
// break beside it.
bool isLatinWordChar(char32_t c) {
    return c < 0x80 && !isSpace(c);
}

// Bytes of a valid sequence after a lead byte, or -1 for a byte that leads none.
int continuationCount(unsigned char lead) {
    if (lead < 0x80) return 0;
    // C0 and C1 could only start overlong forms, and leads above F4 only values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

void wrapParagraph(const std::u32string& para, float maxWidth,
                   const std::function<float(char32_t)>& advance, std::vector<std::string>& out) {
    size_t begin = 0;
    while (begin < para.size()) {
        float width = 0;
        size_t end = begin;
        while (end < para.size()) {
            const float w = advance(para[end]);
            // The first character is taken whatever its width, so each round moves forward even
            // when maxWidth is narrower than one character.
            if (end > begin && width + w > maxWidth) break;
            width += w;
            ++end;
        }
        if (end < para.size()) {
            // Keep a Latin word whole when the line has a space before it.
            if (isLatinWordChar(para[end]) && isLatinWordChar(para[end - 1])) {
                // With one unit per character and a width of 4, "ab cde" first stops before "d";
                // stepping back to just after the space gives "ab" and "cde". A word with no space
                // before it on the line is cut where the width ran out.
                size_t space = end;
                while (space > begin && !isSpace(para[space - 1])) --space;
                if (space > begin) end = space;
            }
            // Closing marks hang at the end of this line rather than start the next.
            while (end < para.size() && isClosingMark(para[end])) ++end;
        }
        std::u32string line = para.substr(begin, end - begin);
        // Only a broken line loses its trailing spaces; the paragraph's last line keeps them.
        if (end < para.size())
            while (!line.empty() && isSpace(line.back())) line.pop_back();
        // Spaces where a line was broken are not drawn at the start of the next.
        size_t next = end;
        if (next < para.size())
            while (next < para.size() && isSpace(para[next])) ++next;
        out.push_back(encodeUtf8(line));
        begin = next;
    }
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int more = continuationCount(lead);
        if (more == 0) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The whole sequence must lie inside the text before its bytes are read. The mask keeps
        // the lead's payload bits: for E3 81 82, more is 2, the lead gives 3, and the two
        // following bytes bring it to U+3042.
        bool valid = more > 0 && i + static_cast<size_t>(more) < text.size();
        char32_t cp = valid ? static_cast<char32_t>(lead & (0x3F >> more)) : 0;
        for (int k = 1; valid && k <= more; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters either.
        const char32_t minimum = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (!valid || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Skipping one byte, not the whole claimed length, keeps a good character that follows
            // a broken lead. A text ending in E3 81 thus yields two replacements.
            ++i;  // resynchronise on the next byte
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(more) + 1;
    }
    return out;
}

// Picks the shortest form by range and does not check its input: surrogates or values past
// U+10FFFF would come out as invalid UTF-8.
std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::vector<std::string> layoutLines(std::string_view text, float maxWidth,
                                     const std::function<float(char32_t)>& advance) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::u32string para;
    auto flush = [&] {
        // An empty paragraph skips wrapping, which would add no line for it, so blank lines are
        // kept.
        if (maxWidth > 0 && !para.empty())
            wrapParagraph(para, maxWidth, advance, out);
        else
            out.push_back(encodeUtf8(para));
        para.clear();
    };
    for (char32_t c : decodeUtf8(text)) {
        if (c == U'\r') continue;
        if (c == U'\n' || c == kLineBreakMark)
            flush();
        else
            para.push_back(c);
    }
    // Ends the last paragraph, which has no mark after it; text that ends in a line mark therefore
    // gets an empty last line.
    flush();
    return out;
}

}  // namespace platform::sdl
