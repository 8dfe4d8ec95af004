// AIPlayer: the script methods of bots.
#include "game/aiPlayer.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "console/sim.h"
#include "game/gameBase.h"
#include "platform/platformString.h"

#include <cstdio>

namespace {

// Reading stops at the first part that is not a number, and the rest keeps its zero: "10 20" gives
// (10, 20, 0), and text without numbers gives the origin.
Point3F pointOf(const char* text) {
    Point3F p(0.0f, 0.0f, 0.0f);
    std::sscanf(text, "%f %f %f", &p.x, &p.y, &p.z);
    return p;
}

// The text is written into the console's return storage, because a local array would be gone by
// the time the script reads the result. The size passed to both calls must stay the same. "%f"
// keeps six decimals, so a point sent through pointOf and back can lose digits.
const char* pointText(const Point3F& p) {
    char* out = Con::allocReturnString(96);
    formatBuffer(out, 96, "%f %f %f", p.x, p.y, p.z);
    return out;
}

} // namespace

ConsoleMethod(AIPlayer, stop, void, 2, 2, "()") {
    object->stop();
}

ConsoleMethod(AIPlayer, setMoveSpeed, void, 3, 3, "(speed)") {
    object->setMoveSpeed(stringToFloat(argv[2]));
}

ConsoleMethod(AIPlayer, setMoveDestination, void, 3, 4, "(point, [slowDown])") {
    // Slowing down is the default: without a fourth argument the test on argc is already true and
    // argv[3] is not read.
    object->setMoveDestination(pointOf(argv[2]), argc < 4 || stringToBool(argv[3]));
}

ConsoleMethod(AIPlayer, getMoveDestination, const char*, 2, 2, "()") {
    return pointText(object->getMoveDestination());
}

ConsoleMethod(AIPlayer, getMoveState, const char*, 2, 2, "()") {
    // Any state other than Move reads as "stop", so a state added to the enum would also show up
    // that way until it is handled here.
    return object->getAIMoveState() == AIPlayer::Move ? "move" : "stop";
}

ConsoleMethod(AIPlayer, setAimLocation, void, 3, 3, "(point)") {
    object->setAimLocation(pointOf(argv[2]));
}

ConsoleMethod(AIPlayer, getAimLocation, const char*, 2, 2, "()") {
    return pointText(object->getAimLocation());
}

ConsoleMethod(AIPlayer, setAimObject, void, 3, 3, "(object)") {
    object->setAimObject(Sim::lookupObject(argv[2]));
}

ConsoleMethod(AIPlayer, getAimObject, S32, 2, 2, "()") {
    GameBase* target = object->getAimObject();
    // Scripts get -1 for "no target", so they must compare with -1 and not test for zero.
    return target ? S32(target->getId()) : -1;
}

ConsoleMethod(AIPlayer, clearAim, void, 2, 2, "()") {
    object->clearAim();
}

ConsoleMethod(AIPlayer, setOwnerName, void, 3, 3, "(name)") {
    object->setOwnerName(argv[2]);
}

ConsoleMethod(AIPlayer, getOwnerName, const char*, 2, 2, "()") {
    return object->getOwnerName();
}

ConsoleMethod(AIPlayer, setMsgBlab, void, 3, 3, "(text)") {
    object->setMsgBlab(argv[2]);
}

ConsoleMethod(AIPlayer, getMsgBlab, const char*, 2, 2, "()") {
    return object->getMsgBlab();
}

ConsoleMethod(AIPlayer, setMsgWhisper, void, 3, 3, "(text)") {
    object->setMsgWhisper(argv[2]);
}

ConsoleMethod(AIPlayer, getMsgWhisper, const char*, 2, 2, "()") {
    return object->getMsgWhisper();
}

ConsoleMethod(AIPlayer, getDressUpWrite, bool, 2, 2, "()") {
    return object->getDressUpWrite();
}

ConsoleMethod(AIPlayer, getDressUpRead, bool, 2, 2, "()") {
    return object->getDressUpRead();
}

ConsoleMethod(AIPlayer, getCanSpew, bool, 2, 2, "()") {
    return object->getCanSpew();
}
