#include "platform/backend/sdl/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform::sdl {

namespace {

constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kIhdrLength = 13;
constexpr size_t kChunkLengthAt = 8, kChunkTypeAt = 12, kWidthAt = 16, kHeightAt = 20;

uint32_t bigEndian(std::span<const unsigned char> b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           uint32_t{b[at + 3]};
}

// Decodes from `rw` (always closed) a picture already checked to be `size`.
std::optional<Bitmap> decodeChecked(SDL_RWops* rw, PictureSize size, std::string& error) {
    if (!rw) {
        error = SDL_GetError();
        return std::nullopt;
    }
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!loaded) {
        error = IMG_GetError();
        return std::nullopt;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        error = std::string("cannot convert the pixels: ") + SDL_GetError();
        return std::nullopt;
    }
    std::optional<Bitmap> b;
    if (argb->w != size.width || argb->h != size.height) {
        error = "decoded to another size than its header says";
    } else {
        b.emplace(argb->w, argb->h);
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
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
    // One open file for the check and the decoder, so both read the same header.
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) {
        error = "cannot open " + file.string() + ": " + SDL_GetError();
        return std::nullopt;
    }
    std::array<unsigned char, kPictureHeaderBytes> head{};
    const size_t got = SDL_RWread(rw, head.data(), 1, head.size());
    std::string why;
    const std::optional<PictureSize> size = readPictureSize({head.data(), got}, why);
    std::optional<Bitmap> b;
    if (!size) {
        SDL_RWclose(rw);
    } else if (SDL_RWseek(rw, 0, RW_SEEK_SET) != 0) {
        why = std::string("cannot read it again: ") + SDL_GetError();
        SDL_RWclose(rw);
    } else {
        b = decodeChecked(rw, *size, why);
    }
    if (!b) error = file.string() + ": " + why;
    return b;
}

std::optional<Bitmap> decodePicture(std::span<const unsigned char> bytes, std::string& error) {
    const std::optional<PictureSize> size = readPictureSize(bytes, error);
    if (!size) return std::nullopt;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "the PNG file is too large";
        return std::nullopt;
    }
    return decodeChecked(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), *size,
                         error);
}

}  // namespace platform::sdl
