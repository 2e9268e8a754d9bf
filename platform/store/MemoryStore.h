#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/store/PreferenceStore.h"

namespace platform {

// Keys to values, with lookups by string_view.
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// A store that lives only in memory. For tests: it counts saves so a test can check that a
// write was followed by save(), and it can be told to fail saves to exercise error paths.
class MemoryStore : public PreferenceStore {
  public:
    MemoryStore() = default;
    explicit MemoryStore(PrefMap values) : values_(std::move(values)) {}

    const PrefValue* find(std::string_view key) const override;
    void put(std::string_view key, PrefValue value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    std::vector<std::string> keys() const override;
    // Counts the call and succeeds unless setSaveFails(true).
    bool save() override;

    // Successful saves so far.
    int saveCount() const { return saveCount_; }
    void setSaveFails(bool fails) { saveFails_ = fails; }
    const PrefMap& values() const { return values_; }

  private:
    PrefMap values_;
    int saveCount_ = 0;
    bool saveFails_ = false;
};

}  // namespace platform
