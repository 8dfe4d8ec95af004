// The field widths, scales and limits of the avatar's ghost update.
#pragma once

#include "math/mScalar.h"
#include "platform/types.h"

namespace PlayerNet {

using Math::TwoPi;
using Math::Pi;

constexpr U32 DisplayPointsBits = 20; // sign and 19 bits of magnitude
constexpr U32 BlendTargetBits = 4;
constexpr U32 GravityModBits = 8;
constexpr F32 MaxGravityMod = 2.0f;
// Within this of 1 the gravity multiplier is sent as absent, meaning exactly 1.
constexpr F32 GravityModTolerance = 0.001f;
// A received multiplier below this in magnitude is taken as 0.
constexpr F32 GravityModSnap = 0.01f;
// Receivers whose control object is this far or farther get no preview and regular lines
// only as empty text.
constexpr F32 ChatRange = 5.0f;
constexpr U32 ChatLineCountBits = 3;
constexpr U32 MaxActiveSkus = 63;
constexpr U32 ActiveSkuCountBits = 6;
constexpr U32 SkuIndexBits = 16;
constexpr U32 ImpactBits = 3;
constexpr U32 ActionBits = 10;
constexpr U32 ActionPositionBits = 6;
constexpr U32 GenderBits = 3;
constexpr U32 GenreBits = 5;
constexpr U32 RolesBits = 20;
// "press", "snooped" and "media": seen only by receivers granted "seeRoles".
constexpr U32 HiddenRoles = 0x14004;
constexpr F32 PositionScale = 0.01f;
constexpr F32 MinSentSpeed = 0.02f;
constexpr U32 DirectionBits = 10;
constexpr F32 SpeedUnitsPerSecond = 32.0f;
constexpr U32 MaxSpeedUnits = 8191;
constexpr U32 SpeedBits = 13;
constexpr U32 YawBits = 7;
constexpr U32 HeadBits = 6;
// Ghost indices arrive in 32 bits; a connection has no more ghosts than this.
constexpr U32 GhostIndexLimit = 16384;

} // namespace PlayerNet
