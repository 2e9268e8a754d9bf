#pragma once

#include <string>

#include "platform/core/Object.h"

namespace MyLib {

// Puts its object's renderers in the named sorting layer.
class SortingLayerSetter : public platform::Component {
  public:
    static constexpr const char* kDefaultLayer = "Default";

    std::string _sortingLayerName = kDefaultLayer;

    void start() override;
};

}  // namespace MyLib
