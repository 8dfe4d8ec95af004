// LightManager and LightDescription: the lights of one frame. Here the least the scene graph,
// the shadow-volume tree and the terrain need: the light record, the per-frame gathering
// from the set "LightSet", the sun, and the stock scoring and selection. Installing hardware
// lights is not built yet.
#pragma once

#include "core/vector.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/types.h"

struct LightDescription {
    enum Type : S32 {
        Point = 0,
        Spot = 1,
        Vector = 2, // directional: the sun
        Ambient = 3,
        KVStaticPoint = 4,
        KVStaticSpot = 5,
    };

    S32 type = Point;
    Point3F position;
    Point3F direction;
    ColorF color = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ColorF ambientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    F32 radius = 0.0f;
    // The light reaches only objects in its zones.
    bool kvDiffuseRestrictZone = false;
    S32 zone[2] = {-1, -1};
    S32 score = 0;

    // Whether the light applies to objects in the zone.
    bool affectsZone(S32 zoneNumber) const {
        return !kvDiffuseRestrictZone || zoneNumber == zone[0] || zoneNumber == zone[1];
    }
};

class LightManager {
public:
    // Empties the frame's list, then asks every member of "LightSet", in order, for its
    // lights.
    void registerLights(bool lightingScene);
    // A "Vector" light also becomes the sun.
    void submitLight(LightDescription* light);
    void removeLight(LightDescription* light);
    void getLights(::Vector<LightDescription*>& out) const { out = mLights; }
    LightDescription* sunLight() const { return mSunLight; }
    // The sun's direction, (0, 0, -1) without a sun.
    Point3F sunDirection() const;
    // Scores every light with the stock score, then selects.
    void scoreAndSelectStock(::Vector<LightDescription*>& out, U32 maximum);
    // Sorts the list by score, highest first, and appends each light whose score is not 0,
    // at most maximum of them.
    void selectLights(::Vector<LightDescription*>& out, U32 maximum);
    // 100..200 by brightness for the sun and ambient lights, 1 for every other type.
    static S32 scoreLightStock(const LightDescription& light);

private:
    ::Vector<LightDescription*> mLights;
    LightDescription* mSunLight = nullptr;
};
