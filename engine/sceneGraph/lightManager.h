// LightManager and LightDescription: the lights of one frame. Here the least the scene graph
// and the shadow-volume tree need: the light record and the per-frame gathering from the
// set "LightSet". Choosing and installing hardware lights is not built yet.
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

private:
    ::Vector<LightDescription*> mLights;
    LightDescription* mSunLight = nullptr;
};
