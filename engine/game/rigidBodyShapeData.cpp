// RigidBodyShapeData: the water sounds the rigid shape's and the vehicles' datablocks share,
// their field records and their lookup on clients.
#include "game/rigidBodyShape.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"

namespace {

const char* const WaterSoundFields[RigidBodyShapeData::WaterSoundCount] = {
    "exitingWater", "impactWaterEasy", "impactWaterMedium", "impactWaterHard", "waterWakeSound",
};

} // namespace

DataBlockField RigidBodyShapeData::waterSoundField(U32 index, U8 step) {
    typedef RigidBodyShapeData R;
    return dataBlockField(WaterSoundFields[index], TypeAudioProfilePtr,
                          U32(Offset(waterSound, R) + index * sizeof(AudioProfile*)))
        .referenceSent(step, U32(Offset(waterSoundId, R) + index * sizeof(SimObjectId)));
}

void RigidBodyShapeData::takeReceivedWaterSounds() {
    for (U32 i = 0; i < WaterSoundCount; ++i) {
        waterSound[i] = waterSoundId[i] != 0 ? AudioProfile::lookup(waterSoundId[i]) : nullptr;
        waterSoundId[i] = 0;
    }
}
