#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SdlTestWorld.h"
#include "platform/backend/sdl/SdlSession.h"
#include "platform/backend/sdl/TextLayout.h"
#include "platform/backend/sdl/TextRenderer.h"

using namespace platform;
using platform::sdl::TextRenderer;

namespace {

constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kNoOutline{0, 0, 0, 0};
constexpr Color32 kBlackOutline{0, 0, 0, 255};
constexpr Color32 kSoftOutline{10, 200, 30, 128};

// SDL and its font library opened, and the installed Japanese face found.
struct Fonts {
    Log log;
    std::unique_ptr<sdl::SdlSession> session;
    std::optional<sdl::FontFace> face;
    std::string error;

    Fonts() {
        sdltest::useOffscreenDrivers();
        session = sdl::SdlSession::open(log, error);
        if (session) face = sdl::findJapaneseFont(error);
        sdl::releaseFontLookup();
    }
};

#define ASSERT_FONTS(f)                    \
    ASSERT_TRUE((f).session) << (f).error; \
    ASSERT_TRUE((f).face) << (f).error << " (install fonts-noto-cjk)"

struct Request {
    std::string text;
    int size;
    Color32 outline;
};

bool sameLine(const TextRenderer::Line* a, const TextRenderer::Line* b) {
    return a && b && a->outlinePixels == b->outlinePixels && a->bitmap.width == b->bitmap.width &&
           a->bitmap.height == b->bitmap.height && a->bitmap.argb == b->bitmap.argb;
}

}  // namespace

TEST(TextRenderer, EverySizeAndTheOutlineShareOneOpenFaceAndDrawAsIfAlone) {
    Fonts f;
    ASSERT_FONTS(f);
    const std::vector<Request> requests = {
        {"視聴覚室の床に、白ウサギが倒れている。", 26, kBlackOutline},
        {"「……なに？」 gjpqy", 13, kNoOutline},
        {"幻灯審問", 80, kSoftOutline},
        {"ABC abc 123", 9, kBlackOutline},
        {"白ウサギ", 40, kNoOutline},
    };
    // One renderer goes through every size, plain and outlined, in one order; each line is then
    // drawn by a renderer of its own that has seen nothing else. Settings left on the shared
    // face by earlier lines (another size, an outline) must not show in later ones.
    TextRenderer shared(f.face, f.log);
    std::vector<const TextRenderer::Line*> lines;
    for (const Request& r : requests)
        lines.push_back(shared.line(r.text, r.size, kWhite, r.outline));
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        shared.advance(it->size, U'あ');
        shared.line(it->text + "。", it->size, kWhite, kBlackOutline);
    }
    EXPECT_EQ(shared.fontOpens(), 1) << "one open face for five sizes and the outline";

    for (size_t i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        TextRenderer alone(f.face, f.log);
        const TextRenderer::Line* own = alone.line(r.text, r.size, kWhite, r.outline);
        EXPECT_TRUE(sameLine(lines[i], own)) << r.text << " at " << r.size;
        EXPECT_TRUE(sameLine(shared.line(r.text, r.size, kWhite, r.outline), own)) << r.text;
        EXPECT_EQ(shared.lineSkip(r.size), alone.lineSkip(r.size)) << r.size;
        EXPECT_EQ(shared.advance(r.size, U'W'), alone.advance(r.size, U'W')) << r.size;
    }
    EXPECT_TRUE(shared.covers(U'幻'));
    EXPECT_FALSE(shared.covers(U'\U0010FFFD'));
    EXPECT_EQ(f.log.errorCount(), 0);
}

TEST(TextRenderer, LinesNotDrawnThisFrameAreKeptWithinAScreensPixels) {
    Fonts f;
    ASSERT_FONTS(f);
    TextRenderer t(f.face, f.log);
    t.setScreenSize(1000, 1000);
    EXPECT_EQ(t.lineBudgetBytes(), size_t{1000} * 1000 * 4);
    t.setScreenSize(10, 10);
    EXPECT_EQ(t.lineBudgetBytes(), TextRenderer::kMinLineBudgetBytes) << "a tiny window";
    t.setScreenSize(320, 568);
    const size_t budget = t.lineBudgetBytes();

    // Long lines typed one character a frame leave every shorter copy behind them.
    const std::u32string talk =
        U"視聴覚室の床に、白ウサギが倒れている。そばには割れた懐中時計と、乾いた紅茶の染み。";
    for (char32_t round = U'1'; round <= U'6'; ++round) {
        std::u32string typed(1, round);
        for (char32_t c : talk) {
            typed += c;
            ASSERT_TRUE(t.line(sdl::encodeUtf8(typed), 40, kWhite, kBlackOutline));
            t.endFrame();
            EXPECT_LE(t.cachedBytes(), budget) << "after " << sdl::encodeUtf8(typed);
        }
    }

    // What one frame draws stays, even past the budget.
    std::vector<std::string> frame;
    for (int i = 0; i < 40; ++i)
        frame.push_back("行" + std::to_string(i) + "：" + sdl::encodeUtf8(talk));
    for (const std::string& text : frame) ASSERT_TRUE(t.line(text, 40, kWhite, kBlackOutline));
    ASSERT_GT(t.cachedBytes(), budget);
    const uint64_t rendered = t.renderedLines();
    t.endFrame();
    for (const std::string& text : frame) t.line(text, 40, kWhite, kBlackOutline);
    EXPECT_EQ(t.renderedLines(), rendered) << "the frame's own lines came from the cache";
}

TEST(TextRenderer, ALineOfMoreDistinctCharactersThanTheGlyphCacheHoldsIsDrawnWhole) {
    Fonts f;
    ASSERT_FONTS(f);
    // Kanji from U+4E00 on, more than the glyph cache holds, in one line; once drawn by a
    // renderer whose cache is nearly full, once by a fresh one.
    std::u32string many;
    for (char32_t c = 0x4E00; many.size() < TextRenderer::kMaxGlyphs + 200; ++c) many += c;
    TextRenderer full(f.face, f.log), fresh(f.face, f.log);
    ASSERT_TRUE(full.line(sdl::encodeUtf8(many.substr(0, TextRenderer::kMaxGlyphs - 10)), 8, kWhite,
                          kNoOutline));
    const TextRenderer::Line* line = full.line(sdl::encodeUtf8(many), 8, kWhite, kNoOutline);
    ASSERT_TRUE(line);
    EXPECT_GE(line->bitmap.width, static_cast<int>(many.size()) * 7);
    EXPECT_TRUE(sameLine(line, fresh.line(sdl::encodeUtf8(many), 8, kWhite, kNoOutline)));
}
