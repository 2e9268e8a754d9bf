/*
 * Turns PNG bytes into a Bitmap, refusing doubtful input before SDL_image sees it. loadPicture
 * reads the header, checks the claimed size and then the file size, and reads the rest;
 * decodePicture repeats the header check, walks the chunks and passes the bytes to decodeChecked,
 * which converts and copies the pixels. Each step that refuses returns nothing and puts the reason
 * in `error`, and loadPicture adds the file's path to it.
 */
#include "platform/backend/sdl/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace platform::sdl {

namespace {

constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kIhdrLength = 13;
// Offsets from the start of the file: the 8-byte signature, then the first chunk's length, type,
// width and height, four bytes each.
constexpr size_t kChunkLengthAt = 8, kChunkTypeAt = 12, kWidthAt = 16, kHeightAt = 20;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

// The caller must make sure that four bytes exist at `at`. Each byte is widened before its shift,
// so one of 0x80 or more does not run into an int's sign bit. 00 00 01 00 reads as 256.
uint32_t bigEndian(std::span<const unsigned char> b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           uint32_t{b[at + 3]};
}

// The decoder's reader does not notice the end of the bytes: handed a file cut short, it reads
// stale bytes as further chunks, for ever. So every chunk must lie whole within the file, up to
// the end chunk, before the decoder sees it.
bool chunksLieWithin(std::span<const unsigned char> b, std::string& error) {
    // Needs at least the 8 signature bytes, which readPictureSize has already required; with
    // fewer, the unsigned subtraction below would wrap.
    size_t at = kPngSignature.size();
    // Twelve bytes is the smallest chunk: length, type and checksum, with no data. `at` cannot
    // pass the end, since each chunk is found to fit before it is stepped over.
    while (b.size() - at >= 12) {
        const uint32_t length = bigEndian(b, at);
        const std::string type(reinterpret_cast<const char*>(&b[at + 4]), 4);
        if (length > kMaxChunkLength) {
            error =
                "a PNG chunk claims " + std::to_string(length) + " bytes, above the format's limit";
            return false;
        }
        // With 40 bytes left, a length of 28 just fits and 29 is refused.
        if (b.size() - at - 12 < length) {
            error = "the PNG file is cut short inside a chunk";
            return false;
        }
        // Tested after the length, so the end chunk must be whole too. Bytes after it are not
        // examined.
        if (type == "IEND") return true;
        at += 12 + size_t{length};
    }
    error = "the PNG file is cut short: it ends before its end chunk";
    return false;
}

// Decodes from `rw` (always closed) a picture already checked to be `size`.
std::optional<Bitmap> decodeChecked(SDL_RWops* rw, PictureSize size, std::string& error) {
    if (!rw) {
        error = SDL_GetError();
        return std::nullopt;
    }
    // The 1 hands `rw` over: SDL_image closes it on failure as well as on success.
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!loaded) {
        error = IMG_GetError();
        return std::nullopt;
    }
    // Greyscale, palette and RGB pictures all become one 32-bit value per pixel here. The result
    // is a new surface, so the loaded one can be freed before the check.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        error = std::string("cannot convert the pixels: ") + SDL_GetError();
        return std::nullopt;
    }
    std::optional<Bitmap> b;
    // The limits were applied to the header's size, so a picture of another size must not go
    // through.
    if (argb->w != size.width || argb->h != size.height) {
        error = "decoded to another size than its header says";
    } else {
        b.emplace(argb->w, argb->h);
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            // The pitch is in bytes and may exceed the width times 4, so the row is found by byte
            // offset. The Bitmap's rows are packed without gaps.
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                  static_cast<ptrdiff_t>(y) * argb->pitch);
            std::copy(row, row + argb->w, b->argb.begin() + static_cast<ptrdiff_t>(y) * argb->w);
        }
        SDL_UnlockSurface(argb);
    }
    SDL_FreeSurface(argb);
    return b;
}

}  // namespace

// Fewer bytes than the signature count as not a PNG; a right signature with too few bytes after it
// counts as a cut header.
std::optional<PictureSize> readPictureSize(std::span<const unsigned char> head,
                                           std::string& error) {
    if (head.size() < kPngSignature.size() ||
        !std::equal(kPngSignature.begin(), kPngSignature.end(), head.begin())) {
        error = "not a PNG picture";
        return std::nullopt;
    }
    if (head.size() < kPictureHeaderBytes) {
        error = "the PNG header is cut short";
        return std::nullopt;
    }
    if (bigEndian(head, kChunkLengthAt) != kIhdrLength ||
        !std::equal(head.begin() + kChunkTypeAt, head.begin() + kChunkTypeAt + 4, "IHDR")) {
        error = "the PNG file does not start with its header chunk";
        return std::nullopt;
    }
    const uint32_t w = bigEndian(head, kWidthAt), h = bigEndian(head, kHeightAt);
    const std::string claim = std::to_string(w) + " x " + std::to_string(h) + " pixels";
    if (w == 0 || h == 0) {
        error = "the PNG header claims " + claim;
        return std::nullopt;
    }
    // The sides are compared unsigned, before the cast to int could turn a huge claim negative.
    // The product is taken in 64 bits, because 65536 x 65536 would come out as 0 in 32.
    if (w > static_cast<uint32_t>(kMaxPictureSide) || h > static_cast<uint32_t>(kMaxPictureSide) ||
        static_cast<uint64_t>(w) * h > kMaxPicturePixels) {
        error = "the PNG header claims " + claim + ", above the limit of " +
                std::to_string(kMaxPictureSide) + " on a side and " +
                std::to_string(kMaxPicturePixels) + " in all";
        return std::nullopt;
    }
    return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<Bitmap> loadPicture(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const uintmax_t fileSize = std::filesystem::file_size(file, ec);
    if (!in || ec) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    // The header alone tells whether the picture is refused, before the rest is read.
    std::vector<unsigned char> bytes(
        static_cast<size_t>(std::min<uintmax_t>(fileSize, kPictureHeaderBytes)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string why;
    if (!readPictureSize(bytes, why)) {
        error = file.string() + ": " + why;
        return std::nullopt;
    }
    // Comes before the resize, so no buffer is made for a file that is refused.
    if (fileSize > kMaxPictureFileBytes) {
        error = file.string() + ": the PNG file is " + std::to_string(fileSize) +
                " bytes, above the limit of " + std::to_string(kMaxPictureFileBytes);
        return std::nullopt;
    }
    bytes.resize(static_cast<size_t>(fileSize));
    // Carries on where the first read stopped. The header check passed, so the file held at least
    // kPictureHeaderBytes and the subtraction cannot wrap.
    in.read(reinterpret_cast<char*>(bytes.data()) + kPictureHeaderBytes,
            static_cast<std::streamsize>(bytes.size() - kPictureHeaderBytes));
    // If the file shrank after its size was taken, this drops the unread zero tail, and the chunk
    // walk then judges the bytes that really arrived.
    bytes.resize(kPictureHeaderBytes + static_cast<size_t>(in.gcount()));
    std::optional<Bitmap> b = decodePicture(bytes, why);
    if (!b) error = file.string() + ": " + why;
    return b;
}

// Checks everything itself, so it can be called on bytes that did not come through loadPicture.
std::optional<Bitmap> decodePicture(std::span<const unsigned char> bytes, std::string& error) {
    const std::optional<PictureSize> size = readPictureSize(bytes, error);
    if (!size) return std::nullopt;
    if (bytes.size() > kMaxPictureFileBytes) {
        error = "the PNG file is too large";
        return std::nullopt;
    }
    if (!chunksLieWithin(bytes, error)) return std::nullopt;
    // SDL reads the caller's bytes in place without copying them; decodeChecked closes the reader
    // before it returns, so they need to last no longer than this call.
    return decodeChecked(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), *size,
                         error);
}

}  // namespace platform::sdl
