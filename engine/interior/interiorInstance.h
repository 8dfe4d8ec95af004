// InteriorInstance: one building placed in the world, the interior resource named by
// "interiorFile" as a scene object. Built so far: loading the resource, its sound fields,
// the alarm mode and the inside scale the ambient sound asks for. The ray cast, zones,
// lights, rendering and the network update come with the interior geometry queries.
#pragma once

#include "audio/audioEnvironment.h"
#include "audio/audioProfile.h"
#include "core/resManager.h"
#include "sim/sceneObject.h"

class Interior;

class InteriorInstance : public SceneObject {
public:
    DECLARE_CONOBJECT(InteriorInstance, SceneObject);

    InteriorInstance();

    bool onAdd() override;
    void onRemove() override;
    static void registerFields();

    // The Interior of a detail level; null without a loaded resource or beyond the count.
    Interior* detailInterior(U32 level) const;
    U32 detailCount() const;
    // How far inside the building a world point is: 0 outside, 1 fully inside. Always
    // true. The detail levels hold no zones yet, so every point counts as inside.
    bool getPointInsideScale(const Point3F& point, F32* scale) const;

    // Takes the mode when detail level 0 has an alarm state.
    void setAlarmMode(bool on);
    bool inAlarmState() const { return mAlarmMode; }

    AudioProfile* getAudioProfile() const { return mAudioProfile; }
    AudioEnvironment* getAudioEnvironment() const { return mAudioEnvironment; }

private:
    StringTableEntry mInteriorFile = nullptr;
    ResourceHandle mInteriorRes;
    AudioProfile* mAudioProfile = nullptr;
    AudioEnvironment* mAudioEnvironment = nullptr;
    bool mAlarmMode = false;
};
