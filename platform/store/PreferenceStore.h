#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// One stored value. The alternative held is the key's kind.
using PrefValue = std::variant<int, float, std::string>;

// The game's persistent key-value state (the only thing that survives a restart).
//
// Each key holds one value of one kind. Reading a key as another kind than it holds gives the
// caller's default; setting a key replaces both its value and its kind. Sets and deletes only
// change memory: call save() after writing to make them stick.
//
// Implementations provide the few virtual primitives below; the typed accessors are built on
// them here so every store agrees on the rules above and the defaults live in one place.
class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    int getInt(std::string_view key, int def = 0) const {
        const auto* v = find(key);
        const auto* i = v ? std::get_if<int>(v) : nullptr;
        return i ? *i : def;
    }
    float getFloat(std::string_view key, float def = 0.0f) const {
        const auto* v = find(key);
        const auto* f = v ? std::get_if<float>(v) : nullptr;
        return f ? *f : def;
    }
    std::string getString(std::string_view key, std::string_view def = "") const {
        const auto* v = find(key);
        const auto* s = v ? std::get_if<std::string>(v) : nullptr;
        return s ? *s : std::string(def);
    }

    void setInt(std::string_view key, int value) { put(key, PrefValue(value)); }
    void setFloat(std::string_view key, float value) { put(key, PrefValue(value)); }
    void setString(std::string_view key, std::string_view value) {
        put(key, PrefValue(std::string(value)));
    }

    bool hasKey(std::string_view key) const { return find(key) != nullptr; }

    // The stored value of `key` of whatever kind, or null when absent. The pointer is valid
    // until the next change to the store.
    virtual const PrefValue* find(std::string_view key) const = 0;
    virtual void put(std::string_view key, PrefValue value) = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
    // All keys, sorted. For debug menus, tools and tests.
    virtual std::vector<std::string> keys() const = 0;
    // Makes the current state persistent. False when that failed; the reason has been logged
    // and whatever was persisted before is still there.
    virtual bool save() = 0;
};

}  // namespace platform
