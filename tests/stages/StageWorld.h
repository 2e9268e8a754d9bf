#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/core/World.h"
#include "tests/engine/GameTestWorld.h"

namespace platform {
class PreferenceStore;
class Sprite;
}  // namespace platform

// A table the game ships, assets/Resources/CSV/<name>.csv, as it reads it.
std::string shippedTable(const std::string& name);

// Rows 1..rows, each "r<n>" by speaker 17 ending its talk, with the cells `special` gives set
// over them: a table whose rows say their own number.
std::string numberedTable(int rows, const std::map<int, TableRow>& special);

// What the stage tests look at on top of the game world.
struct StageTestWorld : GameTestWorld {
    // The stage's own table and the common and think tables as shipped.
    void useShippedTables(int stage);
    // Enters the stage as a resume at the place `bg`, the gauge full, with what `keys` writes.
    void resumeAt(int stage, int bg,
                  const std::function<void(platform::PreferenceStore&)>& keys = {});

    bool talkShown() const;
    bool buttonsTakeTaps() const;
    int maskDepth() const;
    // The row whose text the typewriter holds ("r220" -> 220; 0 for none).
    int playing() const;
    platform::Sprite* gauge(bool hidden) const;
};

// The world with stage S on the scene manager.
template <class S>
struct StageWorld : StageTestWorld {
    S* st() const {
        platform::SceneObject* sm = w.find("SceneManager");
        return sm ? sm->getComponent<S>() : nullptr;
    }
};
