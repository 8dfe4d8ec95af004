// AudioSampleEnvironment: per-sound reverb and occlusion settings, a datablock kept with
// each sound made from a profile that names it. Stored and transferred; not applied.
#pragma once

#include "console/dataBlockPtrType.h"
#include "console/simDatablock.h"

class AudioSampleEnvironment : public SimDataBlock {
public:
    DECLARE_CONOBJECT(AudioSampleEnvironment, SimDataBlock);
    static void registerFields();

    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    S32 mDirect = 0;
    S32 mDirectHF = 0;
    S32 mRoom = 0;
    S32 mUnnamed = 0; // no script field; always 0, still transferred
    F32 mObstruction = 0.0f;
    F32 mObstructionLFRatio = 0.0f;
    F32 mOcclusion = 0.0f;
    F32 mOcclusionLFRatio = 0.0f;
    F32 mOcclusionRoomRatio = 0.0f;
    F32 mRoomRolloff = 0.0f;
    F32 mAirAbsorption = 0.0f;
    S32 mOutsideVolumeHF = 0;
    S32 mFlags = 0;
};

DECLARE_DATABLOCK_PTR_TYPE(AudioSampleEnvironment);
