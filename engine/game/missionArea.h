// MissionArea: the one object of a mission that tells how far the playable area reaches: a
// rectangle on the ground plane and a flight ceiling kept for scripts. Every client always
// receives it; the mission-area editor reads the process-wide copy of the current area.
#pragma once

#include "math/mRect.h"
#include "sim/netObject.h"

class MissionArea : public NetObject {
public:
    DECLARE_CONOBJECT(MissionArea, NetObject);

    enum MissionAreaMask : U32 {
        UpdateMask = 0x1,
    };

    MissionArea();

    static void registerFields();

    // A second server object is refused; otherwise the process-wide copy follows this one.
    bool onAdd() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    // Received values go to this object only.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    // Stores the rectangle here and in the process-wide copy; a server sends it.
    void setArea(const RectI& area);
    const RectI& getArea() const { return mArea; }
    F32 flightCeiling() const { return mFlightCeiling; }
    F32 flightCeilingRange() const { return mFlightCeilingRange; }

    // The first mission area of the ghost-always set, or null.
    static MissionArea* find();
    // The area last set on either side.
    static const RectI& currentArea() { return smCurrentArea; }

private:
    RectI mArea = RectI(768, 768, 512, 512);
    F32 mFlightCeiling = 2000.0f;
    F32 mFlightCeilingRange = 50.0f;

    static RectI smCurrentArea;
};
