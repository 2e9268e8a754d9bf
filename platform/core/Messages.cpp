/*
 * Flattens a chain of message tables into one sorted name list without repeats.
 */
#include "platform/core/Messages.h"

#include <algorithm>

namespace platform {

std::vector<std::string> MessageTable::names() const {
    std::vector<std::string> out;
    for (const MessageTable* t = this; t; t = t->base_)
        for (const auto& [name, entry] : t->entries_) out.push_back(name);
    // Sorting comes first because unique drops only adjacent repeats.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace platform
