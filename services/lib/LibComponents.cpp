/*
 * Binds the names used in scene data to the small helper components and to those of their members
 * that data may fill. The name strings are the contract with the data: renaming a member is
 * harmless, while changing a string cuts off the data that uses it.
 */
#include "services/lib/LibComponents.h"

#include "platform/core/Registry.h"
#include "services/lib/BtnMng.h"
#include "services/lib/ButtonMotion.h"
#include "services/lib/Clickkun.h"
#include "services/lib/Destory_Fade.h"
#include "services/lib/EyeBlink.h"
#include "services/lib/LineBtn.h"
#include "services/lib/Mabataki.h"
#include "services/lib/Mabuta.h"
#include "services/lib/RenderFrontThanTesk.h"
#include "services/lib/SortingLayerSetter.h"
#include "services/lib/coloerChange.h"

namespace MyLib {

void registerLibComponents(platform::ComponentRegistry& registry) {
    // goTarget is not offered, as onClick() looks it up again for every target kind it knows.
    registry.add<BtnMng>("BtnMng")
        .field("bWait", &BtnMng::bWait)
        .field("fWaitSecond", &BtnMng::fWaitSecond)
        .field("BtnTarget", &BtnMng::BtnTarget)
        .field("strTOName", &BtnMng::strTOName)
        .field("strFuncName", &BtnMng::strFuncName)
        .field("strArrArg", &BtnMng::strArrArg);

    // Small visual behaviours.
    registry.add<ButtonMotion>("ButtonMotion")
        .field("Duration", &ButtonMotion::Duration)
        .field("MinScale", &ButtonMotion::MinScale)
        .field("MaxScale", &ButtonMotion::MaxScale)
        .field("Elastic", &ButtonMotion::Elastic)
        .field("uisButton", &ButtonMotion::uisButton)
        .field("mTime", &ButtonMotion::mTime)
        .field("mIsHover", &ButtonMotion::mIsHover);
    registry.add<EyeBlink>("EyeBlink")
        .field("uisaObj", &EyeBlink::uisaObj)
        .field("uisObj", &EyeBlink::uisObj);
    // goNicsEye and uisaNicsEye have to be supplied, since Mabataki never sets them and its
    // update() returns at once without both. A value for fClearBlinkTime does not move the
    // threshold, because update() overwrites it before comparing.
    registry.add<Mabataki>("Mabataki")
        .field("goNicsEye", &Mabataki::goNicsEye)
        .field("uisaNicsEye", &Mabataki::uisaNicsEye)
        .field("uisMe2", &Mabataki::uisMe2)
        .field("fBlinkTime", &Mabataki::fBlinkTime)
        .field("fClearBlinkTime", &Mabataki::fClearBlinkTime);
    registry.add<Mabuta>("Mabuta").field("As", &Mabuta::As);
    registry.add<coloerChange>("coloerChange")
        .field("uisObj", &coloerChange::uisObj)
        .field("bColorFlg", &coloerChange::bColorFlg);
    // The data's name has a leading underscore that the member lacks.
    registry.add<RenderFrontThanTesk>("RenderFrontThanTesk")
        .field("_RenderQueue", &RenderFrontThanTesk::RenderQueue);
    registry.add<SortingLayerSetter>("SortingLayerSetter")
        .field("_sortingLayerName", &SortingLayerSetter::_sortingLayerName);
    registry.add<Destory_Fade>("Destory_Fade");
    registry.add<Clickkun>("Clickkun").field("uisObj", &Clickkun::uisObj);
    registry.add<LineBtn>("LineBtn");
}

}  // namespace MyLib
