#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "services/lib/MyDT.h"

namespace MyLib {

// The button of every tappable object: a tap sends strFuncName (with strArrArg, if any) to the
// target that BtnTarget names, at once or after fWaitSecond when bWait is set.
class BtnMng : public platform::Component {
  public:
    static constexpr float kDefaultWaitSecond = 0.5f;

    bool bWait = false;
    float fWaitSecond = kDefaultWaitSecond;
    MyDT::EnumBtnTarget BtnTarget = MyDT::EnumBtnTarget::AppManager;
    std::string strTOName;
    std::string strFuncName;
    std::vector<std::string> strArrArg;
    // The target the last tap found; a handle, so a target destroyed since reads empty.
    platform::ObjRef goTarget;

    static const platform::MessageTable& messages();
    const platform::MessageTable& messageTable() const override { return messages(); }

    void onClick() override;
    platform::Routine scOnClick();

  private:
    void deliver(bool withDebugLines);
};

}  // namespace MyLib
