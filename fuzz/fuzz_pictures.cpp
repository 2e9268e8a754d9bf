// Puts arbitrary bytes where a sprite's picture file would be and decodes them. Whatever the
// bytes claim, the decoder may only see a picture within the limits, and what it returns has
// the size the header claimed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/backend/sdl/PictureFile.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const unsigned char> bytes(data, size);
    std::string error;
    const std::optional<platform::sdl::PictureSize> claim =
        platform::sdl::readPictureSize(bytes, error);
    std::string decodeError;
    const std::optional<platform::sdl::Bitmap> picture =
        platform::sdl::decodePicture(bytes, decodeError);
    if (!claim) {
        check(!picture && !error.empty() && decodeError == error);
        return 0;
    }
    check(claim->width > 0 && claim->height > 0 && claim->width <= platform::sdl::kMaxPictureSide &&
          claim->height <= platform::sdl::kMaxPictureSide &&
          static_cast<size_t>(claim->width) * static_cast<size_t>(claim->height) <=
              platform::sdl::kMaxPicturePixels);
    if (picture)
        check(picture->width == claim->width && picture->height == claim->height &&
              picture->argb.size() ==
                  static_cast<size_t>(claim->width) * static_cast<size_t>(claim->height));
    else
        check(!decodeError.empty());
    return 0;
}
