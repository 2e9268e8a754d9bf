/*
 * Holds the values in a map ordered by key, with save() only simulated. FileStore uses the same
 * map as its in-memory half.
 */
#include "platform/store/MemoryStore.h"

namespace platform {

const PrefValue* MemoryStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void MemoryStore::put(std::string_view key, PrefValue value) {
    // Looking up by view first means a string is built only for a new key; an existing one takes
    // the new value and kind in place.
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}

void MemoryStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void MemoryStore::deleteAll() {
    values_.clear();
}

std::vector<std::string> MemoryStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [k, v] : values_) out.push_back(k);
    return out;
}

bool MemoryStore::save() {
    // A failed save is not counted.
    if (saveFails_) return false;
    ++saveCount_;
    return true;
}

}  // namespace platform
