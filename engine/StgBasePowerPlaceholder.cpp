// Placeholder of the power check until the power gauge's own file replaces this one.
#include "engine/StgBase.h"

void StgBase::chkPower(float) {}
