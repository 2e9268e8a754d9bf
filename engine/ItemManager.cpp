#include "engine/ItemManager.h"

const platform::MessageTable& ItemManager::messages() {
    static const platform::MessageTable table(&platform::Component::messages());
    return table;
}
