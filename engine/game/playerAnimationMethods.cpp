// The script methods of Player over its action and arm animation, idles, sitting, the
// animation lock and the hit location.
#include "game/player.h"

#include "console/consoleFunctions.h"
#include "game/playerData.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

// Flags read as an integer: only a non-zero decimal number is true.
bool integerFlag(const char* text) {
    // The text is parsed up to the first character that is not a digit, so "2" is true, while
    // "true", "0.9" and an empty string all give 0 and are false.
    return std::strtol(text, nullptr, 10) != 0;
}

F32 floatFrom(const char* text) {
    // Text that does not start with a number gives 0.
    return F32(std::strtod(text, nullptr));
}

bool flagArgument(S32 argc, const char** argv, S32 index, bool fallback) {
    // The fallback covers only an argument left out at the end of the call. An argument that is
    // passed but empty is still converted.
    return argc > index ? stringToBool(argv[index]) : fallback;
}

F32 floatArgument(S32 argc, const char** argv, S32 index, F32 fallback) {
    return argc > index ? floatFrom(argv[index]) : fallback;
}

} // namespace

ConsoleMethod(Player, setArmThread, bool, 3, 3, "") {
    // The name is searched as given, without the animation map that playActionByName applies. An
    // unknown name hands NoAnimation to setArmThread.
    return object->setArmThread(object->searchActionFrom1(argv[2]));
}

ConsoleMethod(Player, setActionThread, bool, 3, 6, "") {
    // The script arguments are name, hold, first person and transition time. Waiting is always on,
    // and the preroll of -1 makes playActionByName pass its preroll flag as false.
    return object->playActionByName(
        argv[2], flagArgument(argc, argv, 3, false), true, flagArgument(argc, argv, 4, true),
        floatArgument(argc, argv, 5, Player::DefaultTransitionTime), -1.0f);
}

ConsoleMethod(Player, setActionThreadPreRoll, bool, 3, 7, "") {
    // The preroll sits at argument 3, so hold, first person and transition time each move up one
    // place compared with setActionThread. Leaving it out gives -1, the same as no preroll.
    return object->playActionByName(argv[2], flagArgument(argc, argv, 4, false), true,
                                    flagArgument(argc, argv, 5, true),
                                    floatArgument(argc, argv, 6, Player::DefaultTransitionTime),
                                    floatArgument(argc, argv, 3, -1.0f));
}

ConsoleMethod(Player, getCurrActionName, const char*, 2, 2, "") {
    return object->currentActionName();
}

ConsoleMethod(Player, getState, const char*, 2, 2, "") {
    return object->getStateName();
}

ConsoleMethod(Player, dumpMoveAnimationMap, void, 2, 2, "") {
    object->dumpMoveAnimationMap();
}

ConsoleMethod(Player, CycleIdles, void, 3, 3, "") {
    // The flag must be a number: the word "true" would switch the idles off.
    object->setCycleIdles(integerFlag(argv[2]));
}

ConsoleMethod(Player, setSitting, void, 3, 3, "") {
    object->setSitting(integerFlag(argv[2]));
}

ConsoleMethod(Player, isSitting, bool, 2, 2, "") {
    return object->isSitting();
}

ConsoleMethod(Player, isAnimationLocked, bool, 2, 2, "") {
    return object->isAnimationLocked();
}

ConsoleMethod(Player, getDamageLocation, const char*, 3, 3, "") {
    // The position arrives as a single string argument holding the whole point.
    return object->getDamageLocation(MathText::readPoint3F(argv[2]));
}
