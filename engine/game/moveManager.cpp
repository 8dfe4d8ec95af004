// Move commands: quantisation, their bits, and collection from the input variables.
#include "game/moveManager.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "platform/platformString.h"

#include <cmath>
#include <initializer_list>

namespace {

// 65536 steps per turn.
constexpr F64 AngleStepsPerRadian = 10430.378350470453;
// One full turn in steps; the divisor that wraps an angle before it becomes an integer.
constexpr F64 AngleSteps = 65536.0;
// The inverse scale, half a turn over 32768 steps: 16384 steps come back as a quarter turn.
constexpr F32 RadiansPerStep = 3.14159265358979323846f / 32768.0f;
// 1/16, which binary floats hold exactly, so the 33 axis values carry no rounding error.
constexpr F32 AxisStep = 0.0625f;

} // namespace

F32 MoveManager::smForwardAction = 0.0f;
F32 MoveManager::smBackwardAction = 0.0f;
F32 MoveManager::smLeftAction = 0.0f;
F32 MoveManager::smRightAction = 0.0f;
F32 MoveManager::smUpAction = 0.0f;
F32 MoveManager::smDownAction = 0.0f;
F32 MoveManager::smPitch = 0.0f;
F32 MoveManager::smYaw = 0.0f;
F32 MoveManager::smRoll = 0.0f;
F32 MoveManager::smPitchUpSpeed = 0.0f;
F32 MoveManager::smPitchDownSpeed = 0.0f;
F32 MoveManager::smYawLeftSpeed = 0.0f;
F32 MoveManager::smYawRightSpeed = 0.0f;
F32 MoveManager::smRollLeftSpeed = 0.0f;
F32 MoveManager::smRollRightSpeed = 0.0f;
U8 MoveManager::smFreeLook = 0;
// Built from the member defaults: px, py and pz are 16, which stands for 0, and the float axes are
// 0, so both forms agree without a call to clamp.
const MoveCommand MoveCommand::neutralMove;

// Running counts changed through the bound variables; collect reads them but does not reset them,
// and takes their parity as down or up.
S32 MoveManager::smTriggerCount[MoveCommand::TriggerCount] = {};
S32 MoveManager::smPreviousTriggerCount[MoveCommand::TriggerCount] = {};

// ---- Quantisation -------------------------------------------------------------------------

// The product is taken modulo one turn first, so any finite angle wraps; not a number is 0.
U32 MoveCommand::quantizeAngle(F32 radians) {
    // Converting an infinity or not a number to an integer is undefined, so both stop here.
    if (!std::isfinite(radians)) {
        return 0;
    }
    // fmod keeps the sign of the angle and leaves less than 65536 in magnitude, so the conversion
    // to S32 below cannot overflow however large the angle was.
    const F64 steps = std::fmod(F64(radians) * AngleStepsPerRadian, AngleSteps);
    // The fraction is dropped toward 0, then the mask folds negative steps into the upper half:
    // minus a quarter turn is -16384, stored as 49152.
    return U32(S32(steps)) & 0xFFFF;
}

F32 MoveCommand::angleOf(U32 quantized) {
    // The signed cast turns the upper half back into negative angles: 49152 becomes -16384, minus
    // a quarter turn. Results run from -pi up to just below pi, so three quarters of a turn also
    // returns as minus a quarter.
    return F32(S16(U16(quantized))) * RadiansPerStep;
}

U32 MoveCommand::quantizeAxis(F32 value) {
    // Not a number fails both range comparisons, so without its own test it would reach the
    // integer conversion at the end.
    if (std::isnan(value) || value < -1.0f) {
        return 0;
    }
    if (value > 1.0f) {
        return AxisSteps;
    }
    // The fraction is cut off, which moves values between steps toward -1: 0.55 gives 24.8, so 24,
    // and reads back as 0.5, while -0.55 gives 7 and reads back as -0.5625.
    return U32((value + 1.0f) * 16.0f);
}

F32 MoveCommand::axisOf(U32 quantized) {
    return (F32(quantized) - 16.0f) * AxisStep;
}

// Fills only the quantised fields; the floats keep their finer values until unclamp replaces them.
void MoveCommand::clamp() {
    px = quantizeAxis(x);
    py = quantizeAxis(y);
    pz = quantizeAxis(z);
    pyaw = quantizeAngle(yaw);
    ppitch = quantizeAngle(pitch);
    proll = quantizeAngle(roll);
}

void MoveCommand::unclamp() {
    x = axisOf(px);
    y = axisOf(py);
    z = axisOf(pz);
    yaw = angleOf(pyaw);
    pitch = angleOf(ppitch);
    roll = angleOf(proll);
}

// ---- Bits ---------------------------------------------------------------------------------

void MoveCommand::writeBits(BitStream* stream) const {
    // The order yaw, pitch, roll and then the axes has to match readBits, since the stream carries
    // no field names. Only quantised fields are sent, so clamp must have run after the last change
    // to a float; id and sendCount are not part of these bits.
    for (U32 angle : {pyaw, ppitch, proll}) {
        // An angle of 0 costs one bit instead of 17: a move without rotation takes 28 bits, one
        // with all three angles 76.
        if (stream->writeBool(angle != 0)) {
            stream->writeUnsigned(angle, AngleBits);
        }
    }
    stream->writeUnsigned(px, AxisBits);
    stream->writeUnsigned(py, AxisBits);
    stream->writeUnsigned(pz, AxisBits);
    stream->writeBool(freeLook != 0);
    for (U8 held : trigger) {
        stream->writeBool(held != 0);
    }
}

// Axis values above 32 from the six bits are held to 32.
void MoveCommand::readBits(BitStream* stream) {
    // Every control field is overwritten, so a reused move keeps no old input; id and sendCount
    // stay as they were.
    for (U32* angle : {&pyaw, &ppitch, &proll}) {
        *angle = stream->readBool() ? stream->readUnsigned(AngleBits) : 0;
    }
    for (U32* axis : {&px, &py, &pz}) {
        // Six bits can hold up to 63, and a value of 40 would otherwise become an axis of 1.5,
        // outside the range of -1 to 1.
        const U32 value = stream->readUnsigned(AxisBits);
        *axis = value > AxisSteps ? AxisSteps : value;
    }
    freeLook = stream->readBool();
    for (U8& held : trigger) {
        held = stream->readBool();
    }
    unclamp();
}

// ---- Input variables ----------------------------------------------------------------------

void MoveManager::registerVariables() {
    // Pairs a script name with the address of the static float behind it, so script writes land
    // directly in what collect reads.
    struct Binding {
        const char* name;
        F32* value;
    };
    const Binding bindings[] = {
        {"mvForwardAction", &smForwardAction},
        {"mvBackwardAction", &smBackwardAction},
        {"mvUpAction", &smUpAction},
        {"mvDownAction", &smDownAction},
        {"mvLeftAction", &smLeftAction},
        {"mvRightAction", &smRightAction},
        {"mvPitch", &smPitch},
        {"mvYaw", &smYaw},
        {"mvRoll", &smRoll},
        {"mvPitchUpSpeed", &smPitchUpSpeed},
        {"mvPitchDownSpeed", &smPitchDownSpeed},
        {"mvYawLeftSpeed", &smYawLeftSpeed},
        {"mvYawRightSpeed", &smYawRightSpeed},
        {"mvRollLeftSpeed", &smRollLeftSpeed},
        {"mvRollRightSpeed", &smRollRightSpeed},
    };
    for (const Binding& binding : bindings) {
        Con::bindNativeVariable(binding.name, TypeF32, binding.value);
    }
    Con::bindNativeVariable("mvFreeLook", TypeBool, &smFreeLook);
    for (U32 i = 0; i < MoveCommand::TriggerCount; ++i) {
        char name[32];
        // Gives mvTriggerCount0 to mvTriggerCount5, one for each element of the array.
        formatBuffer(name, sizeof(name), "mvTriggerCount%u", i);
        Con::bindNativeVariable(name, TypeS32, &smTriggerCount[i]);
    }
}

// A trigger is down while its count is odd, and reported once when it was pressed and
// released since the last move (an even count that moved on).
MoveCommand MoveManager::collect() {
    MoveCommand move;
    // Opposite inputs cancel: left and right both at 1 give 0. Sums beyond -1 or 1 are cut by the
    // quantisation at the end.
    move.x = smRightAction - smLeftAction;
    move.y = smForwardAction - smBackwardAction;
    move.z = smUpAction - smDownAction;
    // The speeds stay in force from move to move until script changes them, while the plain pitch,
    // yaw and roll amounts are used up by one move.
    move.pitch = smPitchUpSpeed - smPitchDownSpeed + smPitch;
    move.yaw = smYawLeftSpeed - smYawRightSpeed + smYaw;
    move.roll = smRollRightSpeed - smRollLeftSpeed + smRoll;
    // Cleared once taken, otherwise the same turn would be applied again on the next tick.
    smPitch = 0.0f;
    smYaw = 0.0f;
    smRoll = 0.0f;
    move.freeLook = smFreeLook ? 1 : 0;
    for (U32 i = 0; i < MoveCommand::TriggerCount; ++i) {
        const S32 count = smTriggerCount[i];
        const S32 previous = smPreviousTriggerCount[i];
        // From 0 to 2 reports a tap that began and ended between two moves; from 1 to 2 is a plain
        // release and gives 0, because the earlier move already reported the press.
        move.trigger[i] = (count & 1) || ((previous & 1) == 0 && previous != count);
        smPreviousTriggerCount[i] = count;
    }
    // Quantising and converting back gives the caller the same floats a reader derives from the
    // bits, so both ends work from equal values; an x of 0.55 leaves here as 0.5.
    move.clamp();
    move.unclamp();
    return move;
}

// Both arrays must go to 0 together: with a remembered 2 and a count of 0, collect would see an
// even count that changed and report a press.
void resetMoveTriggers() {
    for (U32 i = 0; i < MoveCommand::TriggerCount; ++i) {
        MoveManager::smTriggerCount[i] = 0;
        MoveManager::smPreviousTriggerCount[i] = 0;
    }
}
