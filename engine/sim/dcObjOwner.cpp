// DCObjOwner: whether a scene object takes part in dynamic content.
#include "sim/dcObjOwner.h"

#include "core/stringTable.h"
#include "platform/platformString.h"

void DCObjOwner::onOwnerAdd(SimObject* owner, bool isGhost) {
    if (isGhost) {
        return;
    }
    mDynamicContent = stringToBool(owner->getFieldByName(internString("isDC"), nullptr));
}
