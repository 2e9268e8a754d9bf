/*
 * Checks how PNG files are measured, decoded, loaded and saved, mostly with files built byte by
 * byte so that their headers can claim anything. The helpers write chunks with correct check sums,
 * and the tests then cut or alter them, so a refusal comes from the damage under test. The bytes
 * go through readPictureSize and decodePicture directly, and through loadPicture from a temporary
 * folder. The last two tests run a whole backend, to see what a refused picture does to a sprite
 * and where a screenshot may be written.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SdlTestWorld.h"
#include "platform/backend/sdl/PictureFile.h"
#include "platform/backend/sdl/PngImage.h"

using namespace platform;
using platform::sdl::DrawnWidget;
using platform::sdl::Image;

namespace {

using Bytes = std::vector<unsigned char>;

// The CRC that PNG uses, worked out bit by bit without a table. 0u - (c & 1u) is all ones when the
// low bit is set and zero otherwise, so the polynomial is mixed in only for a set bit.
uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Highest byte first, as PNG stores its numbers: 300 becomes 0, 0, 1, 44.
void put32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<unsigned char>(v >> shift));
}

// A chunk with its length and a correct check sum, as a real encoder writes it.
void chunk(Bytes& b, const char* type, const Bytes& data) {
    // The length counts the data alone, not the type or the check sum.
    put32(b, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the check sum covers the type and the data but
    // not the length.
    const size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    // The sum is finished before put32 adds to the vector, so the pointer into it is still valid
    // while it is read.
    put32(b, crc32(&b[start], b.size() - start));
}

// A PNG file that claims `w` x `h` (8-bit RGBA) whatever its pixel data holds.
Bytes png(uint32_t w, uint32_t h, const Bytes& pixelData = Bytes(17, 0x78)) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods, all 0.
    // With the two sizes that makes the 13 bytes of a header chunk.
    for (unsigned char v : {8, 6, 0, 0, 0}) ihdr.push_back(v);
    chunk(b, "IHDR", ihdr);
    chunk(b, "IDAT", pixelData);
    chunk(b, "IEND", {});
    return b;
}

// Works on a copy, so the caller's bytes stay whole. A count above the size would pad with zeros
// instead of cutting.
Bytes firstBytes(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

// The position must lie within the bytes; it is not checked.
Bytes withByte(Bytes b, size_t at, unsigned char v) {
    b[at] = v;
    return b;
}

// A folder of its own for each test, removed with all it holds when the test ends, even after a
// failed ASSERT returns early.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "gentou-pic-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs a string it can change.
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // With an error code, remove_all reports failure through it instead of throwing a
        // filesystem error out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void write(const std::string& name, const Bytes& b) const {
        std::ofstream(path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

}  // namespace

TEST(PictureFile, TheHeaderIsCheckedBeforeAnyDecoderSeesThePicture) {
    struct Case {
        const char* what;
        Bytes bytes;
        int width, height;  // 0: refused
        const char* reason;
    };
    const Bytes claimsTheWorld = png(100000, 100000);
    // 8 bytes of signature, 25 of header chunk, 12 + 17 of pixel data and 12 of end chunk make 74:
    // a tiny file with a huge claim.
    ASSERT_EQ(claimsTheWorld.size(), 74u);
    // The limits are pinned from both sides: a side of 4096 passes and 4097 does not; 4096 x 1024
    // = 4194304 pixels pass and 4096 x 1025 = 4198400 do not. The height sits in bytes 20 to 23,
    // so a cut at 22 falls inside it. Byte 12 is the first letter of the header chunk's type, and
    // byte 11 the low byte of its length, turned from 13 to 12. The JPEG and BMP are at least 24
    // bytes long, so it is their signature that fails.
    const std::vector<Case> cases = {
        {"one pixel", png(1, 1), 1, 1, ""},
        {"big but within the limits", png(4096, 1024), 4096, 1024, ""},
        {"a portrait at twice the canvas", png(1280, 2272), 1280, 2272, ""},
        {"74 bytes claiming 100000 x 100000", claimsTheWorld, 0, 0,
         "claims 100000 x 100000 pixels, above the limit"},
        {"one pixel too wide", png(4097, 1), 0, 0, "claims 4097 x 1 pixels, above the limit"},
        {"one pixel too tall", png(1, 4097), 0, 0, "claims 1 x 4097 pixels, above the limit"},
        {"within on each side but too many in all", png(4096, 1025), 0, 0, "above the limit"},
        {"a width that would read as negative", png(0x80000000u, 1), 0, 0, "above the limit"},
        {"no width", png(0, 5), 0, 0, "claims 0 x 5 pixels"},
        {"no height", png(5, 0), 0, 0, "claims 5 x 0 pixels"},
        {"cut inside the height", firstBytes(png(64, 64), 22), 0, 0, "cut short"},
        {"the signature alone", firstBytes(png(64, 64), 8), 0, 0, "cut short"},
        {"half a signature", firstBytes(png(64, 64), 4), 0, 0, "not a PNG"},
        {"empty", {}, 0, 0, "not a PNG"},
        {"a JPEG",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1,
          1,    0,    0,    1,    0, 1,    0,   0,   0,   0,   0, 0},
         0,
         0,
         "not a PNG"},
        {"a BMP", withByte(Bytes(30, 0), 0, 'B'), 0, 0, "not a PNG"},
        {"another chunk first", withByte(png(8, 8), 12, 'X'), 0, 0, "header chunk"},
        {"a header chunk of the wrong length", withByte(png(8, 8), 11, 12), 0, 0, "header chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::optional<sdl::PictureSize> size = sdl::readPictureSize(c.bytes, error);
        if (c.width == 0) {
            EXPECT_FALSE(size);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // Refused before decoding: nothing is allocated for the claim.
            std::string decodeError;
            EXPECT_FALSE(sdl::decodePicture(c.bytes, decodeError));
            // The same message from decodePicture shows that it stopped at the same check.
            EXPECT_EQ(decodeError, error);
        } else {
            ASSERT_TRUE(size) << error;
            EXPECT_EQ(size->width, c.width);
            EXPECT_EQ(size->height, c.height);
            // The header is allowed but its pixel data is not a picture: the decoder says so.
            std::string decodeError;
            EXPECT_FALSE(sdl::decodePicture(c.bytes, decodeError));
            EXPECT_FALSE(decodeError.empty());
        }
    }
}

TEST(PictureFile, AGoodPictureReadsBackPixelForPixel) {
    TempDir dir;
    // Wider than 256, so red wraps (x = 299 gives 43). Alpha runs from 255 down to 56, so colours
    // changed by their alpha on the way through the file would show up.
    Image picture(300, 200);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.set(x, y,
                        {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                         static_cast<unsigned char>(x ^ y), static_cast<unsigned char>(255 - y)});
    std::string error;
    ASSERT_TRUE(sdl::savePng(picture, dir.path / "grid.png", error)) << error;

    const std::optional<Image> back = sdl::loadPng(dir.path / "grid.png", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 300);
    EXPECT_EQ(back->height, 200);
    EXPECT_TRUE(back->pixels == picture.pixels);
    const std::optional<sdl::Bitmap> argb = sdl::loadPicture(dir.path / "grid.png", error);
    ASSERT_TRUE(argb) << error;
    // The bitmap packs alpha, red, green, blue from the top byte down. At (7, 3) they are 252, 7,
    // 3 and 7 ^ 3 = 4, which is 0xFC070304.
    EXPECT_EQ(argb->at(7, 3), (uint32_t{252} << 24) | (7u << 16) | (3u << 8) | (7u ^ 3u));

    // Cut after its header, the same file claims its size but does not decode.
    std::ifstream in(dir.path / "grid.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dir.write("cut.png", firstBytes(bytes, 60));
    EXPECT_FALSE(sdl::loadPicture(dir.path / "cut.png", error));
    EXPECT_NE(error.find("cut.png"), std::string::npos) << error;
}

TEST(PictureFile, EveryChunkMustLieWithinTheFileBeforeTheDecoderSeesIt) {
    // Handed bytes that end early, the decoder reads on past them for ever; these are refused.
    TempDir dir;
    std::string error;
    ASSERT_TRUE(sdl::savePng(Image(3, 2, {10, 20, 30, 255}), dir.path / "good.png", error));
    std::ifstream in(dir.path / "good.png", std::ios::binary);
    const Bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure the cuts at 33 and 45 bytes below really shorten the file.
    ASSERT_GT(good.size(), 45u);
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    // What the fuzzer found: a transparency chunk claiming 122 bytes, ten of them there.
    Bytes pastTheEnd = firstBytes(png(4, 3), 33);
    put32(pastTheEnd, 122);
    for (unsigned char c : Bytes{'t', 'R', 'N', 'S', 'x', 0x9C, 0x63, 0x60, 0x08, 0x58})
        pastTheEnd.push_back(c);
    Bytes hugeChunk = firstBytes(png(4, 3), 33);
    // PNG allows chunk lengths up to 2147483647. This one would also wrap in 32-bit sums: adding
    // 12 for length, type and check sum gives 11, which looks as if it fits.
    put32(hugeChunk, 0xFFFFFFFFu);
    for (unsigned char c : Bytes{'t', 'E', 'X', 't', 0, 0, 0, 0}) hugeChunk.push_back(c);

    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;  // empty: decodes
    };
    // An end chunk is 12 bytes with no data: length, type and check sum of 4 each. Taking 4 off
    // the end removes only its check sum; taking 12 removes all of it and leaves the other chunks
    // whole.
    const std::vector<Case> cases = {
        {"a whole picture", good, ""},
        {"bytes after its end chunk", trailing, ""},
        {"the end chunk's check sum missing", firstBytes(good, good.size() - 4), "cut short"},
        {"no end chunk", firstBytes(good, good.size() - 12), "ends before its end chunk"},
        {"cut inside the pixel data", firstBytes(good, 45), "cut short inside"},
        {"the header chunk alone", firstBytes(good, 33), "ends before its end chunk"},
        {"a chunk running past the end", pastTheEnd, "cut short inside"},
        {"a chunk claiming 4 GB", hugeChunk, "above the format's limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        const std::optional<sdl::Bitmap> b = sdl::decodePicture(c.bytes, why);
        if (*c.reason == 0) {
            ASSERT_TRUE(b) << why;
            EXPECT_EQ(b->width, 3);
            // The last pixel of the 3 x 2 picture: alpha 255 and 10, 20, 30 are FF, 0A, 14, 1E.
            EXPECT_EQ(b->at(2, 1), 0xFF0A141Eu);
            continue;
        }
        EXPECT_FALSE(b);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // Each case overwrites the same file, which is cut to the new length when it is opened.
        dir.write("case.png", c.bytes);
        EXPECT_FALSE(sdl::loadPicture(dir.path / "case.png", why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << "the same from a file: " << why;
    }
}

TEST(PictureFile, ASpriteWhosePictureIsRefusedIsReportedOnceAndDrawnAsItsStandIn) {
    sdltest::useOffscreenDrivers();
    TempDir sprites;
    sprites.write("huge.png", png(100000, 100000));
    sprites.write("empty.png", png(0, 0));
    sprites.write("photo.png", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0});
    std::string error;
    ASSERT_TRUE(sdl::savePng(Image(4, 4, {200, 10, 10, 255}), sprites.path / "good.png", error));

    sdl::BackendOptions o = sdltest::testOptions();
    o.spritesDir = sprites.path;
    sdltest::SdlWorld t(o);
    ASSERT_BACKEND(t);
    t.sprite("Huge", "huge", 0, {-150, 200}, {100, 100});
    t.sprite("Empty", "empty", 0, {150, 200}, {100, 100});
    t.sprite("Photo", "photo", 0, {-150, -200}, {100, 100});
    t.sprite("Good", "good", 0, {150, -200}, {100, 100});
    t.frames(1);
    const auto& report = t.backend->lastDraw();
    for (const char* name : {"UI Root/Huge", "UI Root/Empty", "UI Root/Photo"}) {
        ASSERT_TRUE(report.find(name)) << name;
        EXPECT_EQ(report.find(name)->kind, DrawnWidget::Kind::Placeholder) << name;
    }
    EXPECT_EQ(report.find("UI Root/Good")->kind, DrawnWidget::Kind::Image);
    EXPECT_TRUE(t.w.log().contains("sprite \"huge\": cannot load " +
                                   (sprites.path / "huge.png").string() +
                                   ": the PNG header claims 100000 x 100000 pixels"));
    EXPECT_TRUE(t.w.log().contains("sprite \"photo\": cannot load")) << "only PNG files are read";
    const int errors = t.w.log().errorCount();
    // One for each refused picture; the good one adds none.
    EXPECT_EQ(errors, 3);
    t.frames(3);
    EXPECT_EQ(t.w.log().errorCount(), errors) << "once, not every frame";
}

TEST(PictureFile, AScreenshotGoesOnlyIntoAFolderThatExists) {
    sdltest::useOffscreenDrivers();
    TempDir dir;
    sdltest::SdlWorld t;
    ASSERT_BACKEND(t);
    t.frames(1);
    EXPECT_TRUE(t.backend->saveScreenshot(dir.path / "shot.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path / "shot.png"));

    // Two folders are missing, so a save that created parents would leave "no" behind, and the
    // check below would see it.
    const std::filesystem::path missing = dir.path / "no" / "such" / "shot.png";
    EXPECT_FALSE(t.backend->saveScreenshot(missing));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "no")) << "no folder is made";
    EXPECT_TRUE(
        t.w.log().contains("the folder " + missing.parent_path().string() + " does not exist"));
}
