// PhysicalZone: the ghost update (transform and scale; the parameters, active flag and
// exemptions) and the script methods.
#include "game/physicalZone.h"

#include "console/consoleFunctions.h"
#include "core/bitStream.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"

#include <cmath>
#include <cstdlib>

// Carries a zone from server to ghost in two optional blocks, each led by a flag: placement, then
// parameters with the active flag and exemptions. packUpdate picks the blocks from the dirty mask,
// and unpackUpdate must read the same fields in the same order and widths. Each block is read
// whole and checked before it is stored, so a bad parameter block leaves a placement from the same
// update in force. The script methods change the server zone or mark it dirty, which leads to the
// next update.
U32 PhysicalZone::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & (InitialMask | TransformMask)) != 0)) {
        stream->writeTransformQuat(getTransform());
        const Point3F& scale = getScale();
        stream->writePoint3F(scale);
    }
    if (stream->writeBool((mask & (InitialMask | ActiveMask | ParamsMask)) != 0)) {
        // The order of this array is the wire format: unpackUpdate assigns by the same indices, 0
        // and 1 for the factors, 2 to 4 for the force, 5 to 10 for the radial points.
        const F32 values[11] = {mVelocityMod,      mGravityMod,       mAppliedForce.x,
                                mAppliedForce.y,   mAppliedForce.z,   mRadialForcePt1.x,
                                mRadialForcePt1.y, mRadialForcePt1.z, mRadialForcePt2.x,
                                mRadialForcePt2.y, mRadialForcePt2.z};
        for (F32 value : values) {
            stream->write(value);
        }
        stream->write(U8(mRadialForceCylindrical ? 1 : 0));
        stream->writeBool(mActive);
        // Eight bits suffice because setExemptionsMask cuts the mask to 0xFF before storing it.
        stream->writeUnsigned(mExemptionsMask, 8);
    }
    return remaining;
}

namespace {
// A NaN fails both comparisons in clampToLimit and would pass validateParameters unchanged, so it
// has to be caught before the values are stored.
bool physicalZonePackingAllFinite(const F32* values, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}
} // namespace

// A truncated update or one with numbers that are not finite, or a zero scale, changes
// nothing; the parameters received are checked as at adding.
void PhysicalZone::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->readBool()) {
        Matrix44F transform;
        stream->readTransformQuat(transform);
        F32 scale[3] = {};
        for (F32& value : scale) {
            stream->read(&value);
        }
        if (stream->hasError()) {
            NetConnection::setPacketError("PhysicalZone::unpackUpdate: update cut short. %s",
                                          debugString());
            return;
        }
        // A zero scale would flatten the hull and make collectConvexes offer nothing.
        if (!physicalZonePackingAllFinite(scale, 3) || scale[0] == 0.0f || scale[1] == 0.0f ||
            scale[2] == 0.0f) {
            NetConnection::setPacketError("PhysicalZone::unpackUpdate: bad scale. %s",
                                          debugString());
            return;
        }
        // Scale before transform, since setTransform rebuilds the early-out matrix from the
        // current scale.
        setScale(Point3F(scale[0], scale[1], scale[2]));
        setTransform(transform);
    }
    if (stream->readBool()) {
        F32 values[11] = {};
        for (F32& value : values) {
            stream->read(&value);
        }
        U8 cylindrical = 0;
        stream->read(&cylindrical);
        const bool active = stream->readBool();
        const U32 exemptions = stream->readUnsigned(8);
        // Checked once after the last read, before any of the values is used.
        if (stream->hasError()) {
            NetConnection::setPacketError("PhysicalZone::unpackUpdate: update cut short. %s",
                                          debugString());
            return;
        }
        if (!physicalZonePackingAllFinite(values, 11)) {
            NetConnection::setPacketError("PhysicalZone::unpackUpdate: parameter not finite. %s",
                                          debugString());
            return;
        }
        mVelocityMod = values[0];
        mGravityMod = values[1];
        mAppliedForce.set(values[2], values[3], values[4]);
        mRadialForcePt1.set(values[5], values[6], values[7]);
        mRadialForcePt2.set(values[8], values[9], values[10]);
        mRadialForceCylindrical = cylindrical != 0;
        mActive = active;
        mExemptionsMask = exemptions;
        validateParameters();
    }
}

// ---- Script methods -----------------------------------------------------------------------

ConsoleMethod(PhysicalZone, activate, void, 2, 2, "()") {
    // Changes on a ghost would not reach the server, so the call does nothing there; setActive
    // itself works on both sides.
    if (object->isServerObject()) {
        object->setActive(true);
    }
}

ConsoleMethod(PhysicalZone, deactivate, void, 2, 2, "()") {
    if (object->isServerObject()) {
        object->setActive(false);
    }
}

ConsoleMethod(PhysicalZone, touchParams, void, 2, 2, "()") {
    // The setters for the factors and the applied force store a value without marking it. A script
    // that has changed parameters calls this to send the whole parameter block.
    if (object->isServerObject()) {
        object->markDirty(PhysicalZone::ParamsMask);
    }
}

ConsoleMethod(PhysicalZone, setExemptionsMask, void, 3, 3, "(mask)") {
    // Decimal text is expected: "0x0F" reads as 0. "-1" becomes 0xFFFFFFFF, which is logged and
    // cut to 0xFF.
    object->setExemptionsMask(U32(std::strtol(argv[2], nullptr, 10)));
}

ConsoleMethod(PhysicalZone, getExemptionsMask, S32, 2, 2, "()") {
    return S32(object->exemptionsMask());
}

ConsoleMethod(PhysicalZone, setExemption, void, 4, 4, "(index, on)") {
    object->setExemption(S32(std::strtol(argv[2], nullptr, 10)), stringToBool(argv[3]));
}

ConsoleMethod(PhysicalZone, getExemption, bool, 3, 3, "(index)") {
    return object->getExemption(S32(std::strtol(argv[2], nullptr, 10)));
}
