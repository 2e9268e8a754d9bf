#pragma once

#include "platform/core/Object.h"

// The item zoom and the evidence file's icon slots, on the Game scene's root object beside
// GameManager. The stage takes it at creation; the file and the zoom view fill it in.
class ItemManager : public platform::Component {
public:
    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }
};
