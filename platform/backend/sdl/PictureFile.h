#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/backend/sdl/Bitmap.h"

namespace platform::sdl {

// Picture files are outside input, and a decoder allocates whatever size a file's header claims
// before it reads a single pixel. So the size is read from the header first and refused above
// these limits; only then does the decoder see the file. Only PNG files are read.
inline constexpr int kMaxPictureSide = 4096;
inline constexpr size_t kMaxPicturePixels = size_t{4} * 1024 * 1024;  // 16 MB at 4 bytes a pixel
// Far above what the largest allowed picture compresses to.
inline constexpr size_t kMaxPictureFileBytes = size_t{64} * 1024 * 1024;
// The PNG signature and the IHDR chunk up to the height: all the check needs.
inline constexpr size_t kPictureHeaderBytes = 24;

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The width and height a PNG file's first bytes claim. Nothing, with the reason in `error`, when
// the bytes are not the start of a PNG file, are cut short, claim no pixels, or claim more than
// the limits allow.
std::optional<PictureSize> readPictureSize(std::span<const unsigned char> head, std::string& error);

// Decodes a PNG file, or PNG bytes in memory, after that check and a check that every chunk
// lies whole within the file; nothing (and `error` says why) for a refused or broken picture.
std::optional<Bitmap> loadPicture(const std::filesystem::path& file, std::string& error);
std::optional<Bitmap> decodePicture(std::span<const unsigned char> bytes, std::string& error);

}  // namespace platform::sdl
