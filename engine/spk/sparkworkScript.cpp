// The pack's script functions: client readiness, the end of a mission, engine queries, the
// re-registration of changed datablocks and the ghost lookups of connections.
#include "spk/sparkwork.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "game/gameConnection.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"

#include <vector>

namespace {
// The datablock key "markDataBlocks" noted; -1 for none.
S64 gDataBlockMark = -1;
} // namespace

// The cast gives null both when no object is found and when the object is not a game connection,
// so one test covers both cases.
ConsoleFunction(spkNewClientNotify, void, 2, 2, "") {
    GameConnection* connection = dynamic_cast<GameConnection*>(Sim::lookupObject(argv[1]));
    if (!connection) {
        Con::logError("spkNewClientNotify() -- failed to find client object [%s].", argv[1]);
        return;
    }
    Sparkwork::newClientNotify(connection);
}

ConsoleFunction(spkEndMissionNotify, void, 1, 1, "") {
    Sparkwork::endMissionNotify();
}

ConsoleFunction(spkGetEngine, const char*, 1, 1, "") {
    return "OSN";
}

ConsoleFunction(spkQVLSupportEnabled, bool, 1, 1, "") {
    return true;
}

ConsoleFunction(spkLegacyLighting, bool, 1, 1, "") {
    return false;
}

// Accepts one optional argument and does nothing, so a script that calls it carries on.
ConsoleFunction(snapAtlasGeometryMorph, void, 1, 2, "") {}

// Notes the key from which later changes count; touchDataBlocks compares against it. Marking again
// replaces the earlier mark.
ConsoleFunction(markDataBlocks, void, 1, 1, "") {
    gDataBlockMark = S64(SimDataBlock::nextModifiedKey());
}

ConsoleFunction(touchDataBlocks, void, 1, 1, "") {
    SimGroup* group = Sim::dataBlockGroup();
    // Without a mark there is nothing to compare with. The mark is dropped on this path as well,
    // so each one serves a single touch.
    if (gDataBlockMark < 0 || !group) {
        gDataBlockMark = -1;
        return;
    }
    // Collected first: registering again moves a datablock to the end of the group.
    std::vector<SimDataBlock*> changed;
    // Walks from the end, so the changed blocks are registered again in reverse: of A, B, C with A
    // and C changed, the group ends as B, C, A.
    for (U32 i = group->size(); i-- > 0;) {
        SimDataBlock* block = static_cast<SimDataBlock*>(group->at(i));
        // The mark itself counts as changed: with a mark of 40, keys 40 and 41 are taken and 39 is
        // not.
        if (S64(block->getModifiedKey()) >= gDataBlockMark) {
            changed.push_back(block);
        }
    }
    for (SimDataBlock* block : changed) {
        // Read before the removal and given back afterwards, so references by id still find the
        // datablock.
        const SimObjectId id = block->getId();
        block->removeFromSim();
        block->addToSimWithId(id);
    }
    gDataBlockMark = -1;
}

ConsoleFunction(wasSyntaxError, bool, 1, 1, "") {
    return false;
}

// Gives 0 when the argument names no net object.
ConsoleMethod(NetConnection, GetGhostIndex, S32, 3, 3, "(object)") {
    NetObject* target = dynamic_cast<NetObject*>(Sim::lookupObject(argv[2]));
    return target ? object->getGhostIndex(target) : 0;
}

ConsoleMethod(NetConnection, ResolveGhost, S32, 3, 3, "(index)") {
    const S32 index = stringToInt(argv[2]);
    // -1 is accepted as "no ghost" and gives 0 without the error logged below for an index that
    // does not resolve.
    if (index == -1) {
        return 0;
    }
    // On the client the index leads to the ghost itself; on the server it leads to the object that
    // is ghosted to this connection.
    NetObject* ghost = object->isConnectionToServer() ? object->clientGhostAt(index)
                                                      : object->serverGhostObjectAt(index);
    if (!ghost) {
        Con::logError("NetConnection::ResolveGhost() - could not resolve object \"%s\" %s", argv[2],
                      Con::getCallStackString(-1, nullptr, 0));
        return 0;
    }
    return S32(ghost->getId());
}
