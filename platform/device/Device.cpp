/*
 * Checks each link against UrlPolicy before handing it to the back end's openCheckedUrl(), logging
 * refused ones in escaped form.
 */
#include "platform/device/Device.h"

#include "platform/device/UrlPolicy.h"

namespace platform {

bool Device::openUrl(std::string_view url) {
    if (const auto reason = UrlPolicy::refusal(url)) {
        log_.error("openUrl: refused \"" + UrlPolicy::printable(url) + "\": " + *reason);
        return false;
    }
    return openCheckedUrl(std::string(url));
}

}  // namespace platform
