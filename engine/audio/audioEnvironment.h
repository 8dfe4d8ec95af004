// AudioEnvironment: a reverb environment datablock, either one of the 26 room presets or
// its values given one by one. Stored and transferred; no reverb is applied.
#pragma once

#include "console/dataBlockPtrType.h"
#include "console/simDatablock.h"

class AudioEnvironment : public SimDataBlock {
public:
    DECLARE_CONOBJECT(AudioEnvironment, SimDataBlock);
    static void registerFields();

    // The room presets, in their wire order.
    enum Room : S32 {
        Generic = 0,
        PaddedCell = 1,
        RoomPreset = 2,
        Bathroom = 3,
        LivingRoom = 4,
        StoneRoom = 5,
        Auditorium = 6,
        ConcertHall = 7,
        Cave = 8,
        Arena = 9,
        Hangar = 10,
        CarpetedHallway = 11,
        Hallway = 12,
        StoneCorridor = 13,
        Alley = 14,
        Forest = 15,
        City = 16,
        Mountains = 17,
        Quarry = 18,
        Plain = 19,
        ParkingLot = 20,
        SewerPipe = 21,
        Underwater = 22,
        Drugged = 23,
        Dizzy = 24,
        Psychotic = 25,
    };

    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    bool mUseRoom = true;
    S32 mRoom = Generic;
    S32 mRoomHF = 0;
    S32 mReflections = 0;
    S32 mReverb = 0;
    F32 mRoomRolloffFactor = 0.1f;
    F32 mDecayTime = 0.1f;
    F32 mDecayHFRatio = 0.1f;
    F32 mReflectionsDelay = 0.0f;
    F32 mReverbDelay = 0.0f;
    S32 mRoomVolume = 0;
    F32 mEffectVolume = 0.0f;
    F32 mDamping = 0.0f;
    F32 mEnvironmentSize = 10.0f;
    F32 mEnvironmentDiffusion = 1.0f;
    F32 mAirAbsorption = 0.0f;
    S32 mFlags = 0;
};

DECLARE_DATABLOCK_PTR_TYPE(AudioEnvironment);
