// MoveCommand: one 32 ms tick of control input (three movement axes, three rotations, free
// look and six triggers), its quantisation, its bits on the wire, and the script-bound input
// variables it is collected from.
//
// Record layout, 64 bytes, little-endian (also the body of a demo move block):
//   0 px, 4 py, 8 pz (u32, 0 to 32)  12 pyaw, 16 ppitch, 20 proll (u32, low 16 bits)
//   24 x, 28 y, 32 z (f32, -1 to 1)  36 yaw, 40 pitch, 44 roll (f32 radians)
//   48 id (u32)  52 sendCount (u32)  56 freeLook (u8)  57 trigger[6] (u8)  63 padding
// Bits: per angle a flag (not 0) and then 16 bits; px, py, pz in 6 bits each; free look;
// the six triggers.
#pragma once

#include "platform/types.h"

class BitStream;

struct MoveCommand {
    static constexpr U32 TriggerCount = 6;
    static constexpr U32 AxisBits = 6;
    static constexpr U32 AngleBits = 16;
    static constexpr U32 AxisSteps = 32; // 33 values, 16 is 0
    static constexpr U32 RecordBytes = 64;
    // The move of a tick without input; vehicles tell it by its address.
    static const MoveCommand neutralMove;

    U32 px = AxisSteps / 2;
    U32 py = AxisSteps / 2;
    U32 pz = AxisSteps / 2;
    U32 pyaw = 0;
    U32 ppitch = 0;
    U32 proll = 0;
    F32 x = 0.0f;
    F32 y = 0.0f;
    F32 z = 0.0f;
    F32 yaw = 0.0f;
    F32 pitch = 0.0f;
    F32 roll = 0.0f;
    U32 id = 0;
    U32 sendCount = 0;
    U8 freeLook = 0;
    U8 trigger[TriggerCount] = {};
    U8 padding = 0;

    // The float fields from the quantised ones, and the other way round.
    void unclamp();
    void clamp();
    void writeBits(BitStream* stream) const;
    // A missing angle reads as 0; the result is de-quantised.
    void readBits(BitStream* stream);
    // The 64-byte record, field by field.
    void writeRecord(U8* record) const;
    void readRecord(const U8* record);

    // angle -> (integer)(angle * 65536 / 2pi) & 0xFFFF; back as a signed 16-bit value.
    static U32 quantizeAngle(F32 radians);
    static F32 angleOf(U32 quantized);
    // -1 .. 1 -> 0 .. 32 (below -1 is 0, above 1 is 32, not a number is 0); back in 1/16.
    static U32 quantizeAxis(F32 value);
    static F32 axisOf(U32 quantized);
};
static_assert(sizeof(MoveCommand) == 64, "MoveCommand mirrors the 64-byte move record");

// The input variables moves are collected from, bound to script by the game's globals.
class MoveManager {
public:
    static F32 smForwardAction, smBackwardAction;
    static F32 smLeftAction, smRightAction;
    static F32 smUpAction, smDownAction;
    static F32 smPitch, smYaw, smRoll;
    static F32 smPitchUpSpeed, smPitchDownSpeed;
    static F32 smYawLeftSpeed, smYawRightSpeed;
    static F32 smRollLeftSpeed, smRollRightSpeed;
    static U8 smFreeLook;
    static S32 smTriggerCount[MoveCommand::TriggerCount];

    static void registerVariables();
    // The move the variables give now, quantised both ways; pitch, yaw and roll are reset.
    static MoveCommand collect();

private:
    // Press counts seen at the previous collected move.
    static S32 smPreviousTriggerCount[MoveCommand::TriggerCount];
    friend void resetMoveTriggers();
};

// Sets every trigger count and its remembered value to 0 (the main window's activation
// changed).
void resetMoveTriggers();
