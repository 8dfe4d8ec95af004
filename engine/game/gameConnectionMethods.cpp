// The session's script methods of GameConnection and "getServerConnection".
#include "game/gameConnection.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "core/stringSplit.h"
#include "game/skuManager.h"
#include "platform/platformString.h"

// Exposes the connection's session state, ghosting and datablock steps to scripts. Nearly every
// method converts its text argument and forwards to the GameConnection, which holds all the state.
// The script's first argument is argv[2], because the method's name and the object come before it,
// and the two numbers in each declaration bound argc on that same count.
ConsoleMethod(GameConnection, setUser, void, 3, 3, "(user)") {
    object->setUser(argv[2]);
}

ConsoleMethod(GameConnection, setToken, void, 3, 3, "(token)") {
    object->setToken(argv[2]);
}

ConsoleMethod(GameConnection, setTeleportTarget, void, 3, 3, "(target)") {
    object->setTeleportTarget(argv[2]);
}

ConsoleMethod(GameConnection, getTeleportTarget, const char*, 2, 2, "()") {
    return object->getTeleportTarget();
}

ConsoleMethod(GameConnection, setAssetSet, void, 3, 3, "(assetSet)") {
    object->setAssetSet(argv[2]);
}

ConsoleMethod(GameConnection, getAssetSet, const char*, 2, 2, "()") {
    return object->getAssetSet();
}

ConsoleMethod(GameConnection, setCrcRootDirVal, void, 3, 3, "(value)") {
    object->setCrcRootDirVal(stringToInt(argv[2]));
}

ConsoleMethod(GameConnection, getCrcRootDirVal, S32, 2, 2, "()") {
    return object->getCrcRootDirVal();
}

ConsoleMethod(GameConnection, setSkus, void, 3, 3, "(skus)") {
    // Emptied first, so no SKU from an earlier call stays in the list.
    object->skus().clear();
    explodeStringToVector(object->skus(), argv[2], ' ');
}

ConsoleMethod(GameConnection, getSkus, const char*, 2, 2, "()") {
    return SkuManager::skuListText(object->skus());
}

ConsoleMethod(GameConnection, connectCallback, void, 4, 4, "(reason, extra)") {
    object->connectCallback(argv[2], argv[3]);
}

ConsoleMethod(GameConnection, isAIControlled, bool, 2, 2, "()") {
    return object->isAIControlled();
}

ConsoleMethod(GameConnection, delete, void, 2, 3, "([reason])") {
    // argc counts the name and the object too: a call without a reason has 2, one with a reason
    // has 3.
    if (argc > 2) {
        object->setDisconnectReason(argv[2]);
    }
    // Comes last: the reason has to be stored while the connection still exists, and object must
    // not be used after this.
    object->deleteSelf();
}

ConsoleFunction(getServerConnection, S32, 1, 1, "()") {
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (!connection) {
        Con::logError("GameConnection::getServerConnection - no connection available.");
        // Scripts get -1, not 0, when there is no connection, and each such call also logs an
        // error.
        return -1;
    }
    return S32(connection->getId());
}

ConsoleMethod(GameConnection, activateGhosting, void, 3, 3, "(skipCacheable)") {
    object->activateGhosting(stringToBool(argv[2]));
}

ConsoleMethod(GameConnection, resetGhosting, void, 2, 2, "()") {
    object->endGhosting();
}

ConsoleMethod(GameConnection, setGhostingSequence, void, 3, 3, "(sequence)") {
    // Parsed as signed, then reinterpreted: "-1" becomes 4294967295, and getGhostingSequence's
    // cast turns it back into -1.
    object->setGhostingSequence(U32(stringToInt(argv[2])));
}

ConsoleMethod(GameConnection, getGhostingSequence, S32, 2, 2, "()") {
    return S32(object->ghostingSequence());
}

ConsoleMethod(GameConnection, transmitDataBlocks, void, 3, 3, "(sequence)") {
    object->transmitDataBlocks(U32(stringToInt(argv[2])));
}

ConsoleMethod(GameConnection, setDatablockSequence, void, 3, 3, "(sequence)") {
    object->setDataBlockSequence(U32(stringToInt(argv[2])));
}

ConsoleMethod(GameConnection, setMissionCRC, void, 3, 3, "(crc)") {
    object->setMissionCRC(U32(stringToInt(argv[2])));
}
