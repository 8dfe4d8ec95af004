// Three ordered events from the server to a client besides the datablocks: play a sound
// without a position, play one at a transform, and the mission's CRC.
//   Sim2DAudioEvent: 12 bits the profile id - 3.
//   Sim3DAudioEvent: 12 bits the profile id - 3; 1 bit the profile's sound has a cone,
//                    then the rotation's x, y, z as 8-bit signed unit floats and 1 bit set
//                    when w is negative; the position as a packed point, scale 0.5.
//   SetMissionCRCEvent: 32 bits the CRC.
#pragma once

#include "math/mMatrix.h"
#include "sim/netEvent.h"

class AudioProfile;

class Sim2DAudioEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(Sim2DAudioEvent, NetEvent);

    Sim2DAudioEvent() = default;
    explicit Sim2DAudioEvent(AudioProfile* profile);

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    // The client's profile of the id read; none when it names no profile.
    AudioProfile* profile() const { return mProfile; }

private:
    // The server keeps the id: a profile deleted before the event is written leaves no
    // dangling pointer.
    SimObjectId mProfileId = 0;
    AudioProfile* mProfile = nullptr;
};

class Sim3DAudioEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(Sim3DAudioEvent, NetEvent);

    Sim3DAudioEvent() = default;
    Sim3DAudioEvent(AudioProfile* profile, const Matrix44F& transform);

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    AudioProfile* profile() const { return mProfile; }
    const Matrix44F& transform() const { return mTransform; }

private:
    SimObjectId mProfileId = 0;
    bool mHasCone = false;
    AudioProfile* mProfile = nullptr;
    Matrix44F mTransform;
};

class SetMissionCRCEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(SetMissionCRCEvent, NetEvent);

    SetMissionCRCEvent() = default;
    explicit SetMissionCRCEvent(U32 crc) : mCrc(crc) {}

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

private:
    U32 mCrc = 0xFFFFFFFFu;
};
