#pragma once

#include "platform/core/Object.h"

namespace MyLib {

// A marker component on the line buttons; it has no fields and no behaviour.
class LineBtn : public platform::Component {};

}  // namespace MyLib
