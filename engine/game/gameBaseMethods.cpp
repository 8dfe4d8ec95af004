// The script methods of GameBase.
#include "game/gameBase.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/log.h"

// Scripts read the datablock as an object id, 0 meaning none, and set it from argv[2]; a failed
// lookup or conversion logs an error and returns false.
ConsoleMethod(GameBase, getDataBlock, S32, 2, 2, "()") {
    return object->getDataBlock() ? S32(object->getDataBlock()->getId()) : 0;
}

ConsoleMethod(GameBase, setDataBlock, bool, 3, 3, "(dataBlock)") {
    GameBaseData* dataBlock = asGameBaseData(Sim::lookupObject(argv[2]));
    if (!dataBlock) {
        Con::logError("Could not find data block \"%s\"", argv[2]);
        return false;
    }
    return object->setDataBlock(dataBlock);
}
