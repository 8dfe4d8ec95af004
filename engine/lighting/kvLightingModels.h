// The six lighting models. Each sets its own attenuation factors from the light's radius;
// all but the advanced model take every other operation from the OpenGL-style base.
#pragma once

#include "lighting/kvLightingModel.h"

class kvLightingModelStock : public kvLightingModelGLBase {
public:
    kvLightingModelStock() : kvLightingModelGLBase("Original Stock") {}
    void setLight(LightDescription* light) override;
};

// Falls linearly to nothing at the light's radius.
class kvLightingModelAdvanced : public kvLightingModelGLBase {
public:
    kvLightingModelAdvanced() : kvLightingModelGLBase("Original Advanced") {}
    void setLight(LightDescription* light) override;
    void prepareStaticLighting() override;
    void lightingAtPoint(const Point3F& point, const Point3F& normal, ColorF& outColour,
                         ColorF& outAmbient, Point3F& outLightDirection) override;
    bool canLightBox(const Box3F& box) override;
    F32 rangeOf(bool useTenPercent, bool byFormula) override;

    F32 radiusSquared = 0.0f;
};

class kvLightingModelInverseSquare : public kvLightingModelGLBase {
public:
    kvLightingModelInverseSquare() : kvLightingModelGLBase("Inverse Square") {}
    void setLight(LightDescription* light) override;
};

class kvLightingModelInverseSquareFastFalloff : public kvLightingModelGLBase {
public:
    kvLightingModelInverseSquareFastFalloff()
        : kvLightingModelGLBase("Inverse Square Fast Falloff") {}
    void setLight(LightDescription* light) override;
};

class kvLightingModelNearLinear : public kvLightingModelGLBase {
public:
    kvLightingModelNearLinear() : kvLightingModelGLBase("Near Linear") {}
    void setLight(LightDescription* light) override;
};

class kvLightingModelNearLinearFastFalloff : public kvLightingModelGLBase {
public:
    kvLightingModelNearLinearFastFalloff() : kvLightingModelGLBase("Near Linear Fast Falloff") {}
    void setLight(LightDescription* light) override;
};
