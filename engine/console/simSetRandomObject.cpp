// "getRandomObject" of SimSet: a member chosen by the process-wide random generator.
#include "console/consoleFunctions.h"
#include "console/simSet.h"
#include "math/mRandom.h"

// An empty set answers 0 without a draw.
ConsoleMethod(SimSet, getRandomObject, S32, 2, 2, "set.getRandomObject()") {
    if (object->empty()) {
        return 0;
    }
    return S32(object->at(ProcessRandom.nextRaw() % object->size())->getId());
}
