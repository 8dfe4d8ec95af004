// The script methods of Player over its bone-blend slots, facing, dancing, the arm slot and
// the head rest values.
#include "game/player.h"

#include "console/consoleFunctions.h"
#include "console/simEvent.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

S32 integerFrom(const char* text) {
    // Text that is not a number gives 0, which as a slot index means the first slot rather than an
    // error.
    return S32(std::strtol(text, nullptr, 10));
}

bool playerBlendMethodsIntegerFlag(const char* text) {
    // The word "true" reads as 0 here and is therefore false; scripts must pass a non-zero number.
    return integerFrom(text) != 0;
}

F32 playerBlendMethodsFloatFrom(const char* text) {
    return F32(std::strtod(text, nullptr));
}

} // namespace

ConsoleMethod(Player, assignBoneBlendAnimation, void, 4, 4, "") {
    // The name is used in full as the sequence name, whereas configBoneBlendAnimation puts the
    // gender and genre letters in front of its base name.
    object->assignBoneBlendAnimation(integerFrom(argv[2]), argv[3]);
}

ConsoleMethod(Player, configBoneBlendAnimation, void, 12, 12, "") {
    Player::BlendConfig config;
    // This points straight at the script argument. That is enough because configBoneBlendAnimation
    // interns the text before it returns.
    config.baseName = argv[3];
    config.flavor = integerFrom(argv[4]);
    config.defaultPosition = playerBlendMethodsFloatFrom(argv[5]);
    config.attackTime = playerBlendMethodsFloatFrom(argv[6]);
    config.decayTime = playerBlendMethodsFloatFrom(argv[7]);
    config.attackRate = playerBlendMethodsFloatFrom(argv[8]);
    config.decayRate = playerBlendMethodsFloatFrom(argv[9]);
    config.isReplacement = playerBlendMethodsIntegerFlag(argv[10]);
    config.holdPosition = playerBlendMethodsFloatFrom(argv[11]);
    object->configBoneBlendAnimation(integerFrom(argv[2]), config);
}

ConsoleMethod(Player, triggerBoneBlendAnimation, void, 5, 5, "") {
    // These two flags go through stringToBool, not through the integer test that the other flags
    // in these methods use.
    object->triggerBoneBlendAnimation(integerFrom(argv[2]), stringToBool(argv[3]),
                                      stringToBool(argv[4]));
}

ConsoleMethod(Player, setBoneBlendPosition, void, 4, 4, "") {
    // This moves the slot at once, because position and target are both set. setBlendTargetValue
    // changes only the target and leaves the position where it is.
    object->setBoneBlendPosition(integerFrom(argv[2]), playerBlendMethodsFloatFrom(argv[3]));
}

ConsoleMethod(Player, setBlendTargetValue, void, 4, 4, "") {
    object->setBlendTargetValue(integerFrom(argv[2]), playerBlendMethodsFloatFrom(argv[3]));
}

ConsoleMethod(Player, getBoneBlendValue, F32, 3, 3, "") {
    // An index outside the slots returns NoBlendSlotValue.
    return object->getBoneBlendValue(integerFrom(argv[2]));
}

ConsoleMethod(Player, setBlendRate, void, 3, 3, "") {
    // The value applies to the player as a whole and is kept apart from the per-slot targets that
    // the ByIndex methods write.
    object->setBlendModulation(Player::BlendRate, integerFrom(argv[2]));
}

ConsoleMethod(Player, setBlendScale, void, 3, 3, "") {
    object->setBlendModulation(Player::BlendScale, integerFrom(argv[2]));
}

ConsoleMethod(Player, setBlendOffset, void, 3, 3, "") {
    object->setBlendModulation(Player::BlendOffset, integerFrom(argv[2]));
}

ConsoleMethod(Player, setBlendRateByIndex, void, 4, 4, "") {
    // The slot index comes first and the value second. An index outside the slots is ignored.
    object->setBlendModulationByIndex(integerFrom(argv[2]), Player::BlendRate,
                                      integerFrom(argv[3]));
}

ConsoleMethod(Player, setBlendScaleByIndex, void, 4, 4, "") {
    object->setBlendModulationByIndex(integerFrom(argv[2]), Player::BlendScale,
                                      integerFrom(argv[3]));
}

ConsoleMethod(Player, setBlendOffsetByIndex, void, 4, 4, "") {
    object->setBlendModulationByIndex(integerFrom(argv[2]), Player::BlendOffset,
                                      integerFrom(argv[3]));
}

ConsoleMethod(Player, getBlendDuration, F32, 3, 3, "") {
    // The result is in milliseconds, and 0 when the slot does not exist or has no thread.
    return object->getBlendDuration(integerFrom(argv[2]));
}

ConsoleMethod(Player, blendIsPlaying, F32, 3, 3, "") {
    const Player::BlendSlot* slot = object->blendSlot(integerFrom(argv[2]));
    // The answer is a number, 1 or 0, and a bad index reads as not playing. It reports the slot's
    // doAnim flag, not whether its thread is moving.
    return slot && slot->doAnim ? 1.0f : 0.0f;
}

ConsoleMethod(Player, blendIsTransition, F32, 3, 3, "") {
    const Player::BlendSlot* slot = object->blendSlot(integerFrom(argv[2]));
    // A bad index gives 0 here as well, so the result cannot be used to test whether a slot
    // exists.
    return slot && slot->transition ? 1.0f : 0.0f;
}

ConsoleMethod(Player, dumpBlendState, bool, 3, 3, "") {
    object->dumpBlendState(integerFrom(argv[2]));
    // The result is false whatever happens, so scripts must not read it as a failure. The other
    // methods here that return a fixed false work the same way.
    return false;
}

ConsoleMethod(Player, dumpAnimationState, bool, 2, 2, "") {
    object->dumpAnimationState();
    return false;
}

ConsoleMethod(Player, startTalkingAnimation, void, 3, 3, "") {
    // The slot's start time becomes the current simulation time.
    object->setTalkingStart(integerFrom(argv[2]), F32(Sim::currentTime()));
}

ConsoleMethod(Player, stopTalkingAnimation, void, 3, 3, "") {
    // A start time of 0 stands for not talking. triggerBoneBlendAnimation writes the same 0
    // whenever it starts a slot.
    object->setTalkingStart(integerFrom(argv[2]), 0.0f);
}

ConsoleMethod(Player, setFaceObject, bool, 4, 4, "") {
    // The first flag turns facing on or off; the second picks which pair of slots does it.
    object->setFaceObject(playerBlendMethodsIntegerFlag(argv[2]),
                          playerBlendMethodsIntegerFlag(argv[3]));
    return false;
}

ConsoleMethod(Player, setDanceWith, bool, 3, 3, "") {
    object->setDanceWith(playerBlendMethodsIntegerFlag(argv[2]));
    return false;
}

ConsoleMethod(Player, blendSetArmActive, bool, 3, 3, "") {
    object->blendSetArmActive(playerBlendMethodsIntegerFlag(argv[2]));
    return false;
}

ConsoleMethod(Player, ModulateNodes, bool, 6, 6, "") {
    // The point is one string argument, so the two flags follow at 4 and 5.
    object->modulateNodeByName(argv[2], MathText::readPoint3F(argv[3]),
                               playerBlendMethodsIntegerFlag(argv[4]),
                               playerBlendMethodsIntegerFlag(argv[5]));
    return false;
}

ConsoleMethod(Player, lookUpDown, void, 3, 3, "") {
    // Useful values run from -1 to 1, with 0 as the centre; anything beyond is clamped.
    object->lookUpDown(playerBlendMethodsFloatFrom(argv[2]));
}

ConsoleMethod(Player, lookLeftRight, void, 3, 3, "") {
    object->lookLeftRight(playerBlendMethodsFloatFrom(argv[2]));
}
