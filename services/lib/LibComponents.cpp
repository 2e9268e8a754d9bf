#include "services/lib/LibComponents.h"

#include "platform/core/Registry.h"
#include "services/lib/BtnMng.h"

namespace MyLib {

void registerLibComponents(platform::ComponentRegistry& registry) {
    registry.add<BtnMng>("BtnMng")
        .field("bWait", &BtnMng::bWait)
        .field("fWaitSecond", &BtnMng::fWaitSecond)
        .field("BtnTarget", &BtnMng::BtnTarget)
        .field("strTOName", &BtnMng::strTOName)
        .field("strFuncName", &BtnMng::strFuncName)
        .field("strArrArg", &BtnMng::strArrArg);
}

}  // namespace MyLib
