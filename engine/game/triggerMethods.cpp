// The script methods of Trigger, and TriggerData's default handlers, which tell every
// member of the trigger's group "onTrigger" with 1 when an object enters and with 0 when
// the last one leaves.
#include "game/trigger.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

void tellGroup(const char* triggerText, const char* state) {
    Trigger* trigger = dynamic_cast<Trigger*>(Sim::lookupObject(triggerText));
    SimGroup* group = trigger ? trigger->getGroup() : nullptr;
    if (!group) {
        return;
    }
    const Con::IdText id(trigger);
    // A member may leave the group from its handler: walk a copy.
    Vector<SimObjectId> members;
    for (SimObject* member : *group) {
        members.pushBack(member->getId());
    }
    for (SimObjectId memberId : members) {
        if (SimObject* member = Sim::lookupObjectById(memberId)) {
            Con::executeObjectMethod(member, 3, "onTrigger", id.text, state);
        }
    }
}

} // namespace

ConsoleMethod(Trigger, getNumObjects, S32, 2, 2, "") {
    return S32(object->getNumObjects());
}

ConsoleMethod(Trigger, getObject, S32, 3, 3, "") {
    const S32 index = S32(std::strtol(argv[2], nullptr, 10));
    if (index < 0 || U32(index) >= object->getNumObjects()) {
        return -1;
    }
    return S32(object->getObject(U32(index))->getId());
}

ConsoleMethod(TriggerData, onEnterTrigger, void, 4, 4, "") {
    tellGroup(argv[2], "1");
}

ConsoleMethod(TriggerData, onLeaveTrigger, void, 4, 4, "") {
    Trigger* trigger = dynamic_cast<Trigger*>(Sim::lookupObject(argv[2]));
    if (trigger && trigger->getNumObjects() == 0) {
        tellGroup(argv[2], "0");
    }
}
