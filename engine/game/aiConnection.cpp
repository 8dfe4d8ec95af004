// AIConnection: its move record, the move list it offers the tick list, "aiConnect" and the
// script methods over the move.
#include "game/aiConnection.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/vector.h"
#include "math/mScalar.h"
#include "platform/platformString.h"

// Holds a single move record that script edits and the tick code reads. The script methods at the
// end pass text to setMoveField, setTrigger or the record itself, and getMoveList hands out that
// record as a list of one. aiConnect builds a connection in a fixed order: register it, add it to
// the client group, then run its "onConnect".
IMPLEMENT_CONOBJECT(AIConnection);

namespace {

F32 clampAxis(F32 value) {
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace

AIConnection::AIConnection() {
    mAIControlled = true;
}

// The caller gets a pointer to the member itself, not a copy, so it stays good only as long as the
// connection lives and must not be freed.
void AIConnection::getMoveList(MoveCommand** moves, U32* count) {
    *moves = &mMove;
    *count = 1;
}

F32 AIConnection::normalizeAngle(F32 radians) {
    // Examples: 4 gives pi, -pi gives pi, 1 stays 1, and -0.5 gives about 5.783.
    if (radians > Math::Pi || radians <= -Math::Pi) {
        return Math::Pi;
    }
    return radians < 0.0f ? radians + Math::TwoPi : radians;
}

void AIConnection::setMoveField(const char* name, F32 value) {
    if (stringCompareNoCase(name, "x") == 0) {
        mMove.x = clampAxis(value);
    } else if (stringCompareNoCase(name, "y") == 0) {
        mMove.y = clampAxis(value);
    } else if (stringCompareNoCase(name, "z") == 0) {
        mMove.z = clampAxis(value);
    } else if (stringCompareNoCase(name, "yaw") == 0) {
        mMove.yaw = normalizeAngle(value);
    } else if (stringCompareNoCase(name, "pitch") == 0) {
        mMove.pitch = normalizeAngle(value);
    } else if (stringCompareNoCase(name, "roll") == 0) {
        mMove.roll = normalizeAngle(value);
    }
}

F32 AIConnection::getMoveField(const char* name) const {
    // Built anew on each call, so the values are current. Angles read back in their stored form: a
    // yaw set to -0.5 returns about 5.783.
    const struct {
        const char* name;
        F32 value;
    } fields[] = {{"x", mMove.x},     {"y", mMove.y},         {"z", mMove.z},
                  {"yaw", mMove.yaw}, {"pitch", mMove.pitch}, {"roll", mMove.roll}};
    for (const auto& field : fields) {
        if (stringCompareNoCase(name, field.name) == 0) {
            return field.value;
        }
    }
    return 0.0f;
}

void AIConnection::setTrigger(S32 index, bool down) {
    // The sign is tested before the conversion to unsigned, so the second test only sees real
    // indices.
    if (index >= 0 && U32(index) < MoveCommand::TriggerCount) {
        mMove.trigger[index] = down ? 1 : 0;
    }
}

bool AIConnection::getTrigger(S32 index) const {
    return index >= 0 && U32(index) < MoveCommand::TriggerCount && mMove.trigger[index] != 0;
}

// ---- Script -------------------------------------------------------------------------------

// A new connection joins "ClientGroup" and hears "onConnect" with every argument given.
ConsoleFunction(aiConnect, S32, 2, 20, "(...)") {
    AIConnection* connection = new AIConnection;
    // A connection that fails to register belongs to nobody yet, so it is deleted here, and script
    // gets 0 in place of an id.
    if (!connection->addToSim()) {
        delete connection;
        return 0;
    }
    if (SimGroup* clients = Sim::clientGroup()) {
        clients->addObject(connection);
    }
    // Taken before "onConnect" runs, because that script may delete the connection; the pointer is
    // not used after the call.
    const SimObjectId id = connection->getId();
    Vector<const char*> args;
    args.pushBack("onConnect");
    // Script methods find their first argument at index 2, so slot 1 is filled with empty text.
    // aiConnect("red", "5") passes "onConnect", "", "red", "5".
    args.pushBack("");
    for (S32 i = 1; i < argc; ++i) {
        args.pushBack(argv[i]);
    }
    Con::execute(connection, S32(args.size()), args.data());
    return S32(id);
}

ConsoleMethod(AIConnection, setMove, void, 4, 4, "(field, value)") {
    object->setMoveField(argv[2], stringToFloat(argv[3]));
}

ConsoleMethod(AIConnection, getMove, F32, 3, 3, "(field)") {
    return object->getMoveField(argv[2]);
}

ConsoleMethod(AIConnection, setFreeLook, void, 3, 3, "(bool)") {
    object->move().freeLook = stringToBool(argv[2]) ? 1 : 0;
}

ConsoleMethod(AIConnection, getFreeLook, bool, 2, 2, "()") {
    return object->move().freeLook != 0;
}

ConsoleMethod(AIConnection, setTrigger, void, 4, 4, "(index, bool)") {
    object->setTrigger(stringToInt(argv[2]), stringToBool(argv[3]));
}

ConsoleMethod(AIConnection, getTrigger, bool, 3, 3, "(index)") {
    return object->getTrigger(stringToInt(argv[2]));
}

ConsoleMethod(AIConnection, getAddress, const char*, 2, 2, "()") {
    // A fixed text, as there is no peer whose address could be given.
    return "ai:local";
}
