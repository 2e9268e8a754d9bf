#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace MyLib {

// A button target that removes an object (a finished fade, a mark) and frees what it held.
class Destory_Fade : public platform::Component {
  public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    // From a button: argument 0 names the object (or path) to remove, found among the active
    // objects. A name that finds nothing (already removed by an earlier tap) does nothing.
    void setDestory_Fade(const std::vector<std::string>& strArrArg);
    // Destroys t, then releases the assets nothing references any more.
    void setDestory_Fade(platform::SceneObject* t);
};

}  // namespace MyLib
