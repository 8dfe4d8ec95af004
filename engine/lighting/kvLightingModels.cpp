// The six lighting models: their attenuation factors, and the advanced model's falloff to
// nothing at the light's radius.
#include "lighting/kvLightingModels.h"

#include "sceneGraph/lightManager.h"

#include <algorithm>

namespace {
bool isSun(S32 type) {
    return type == LightDescription::Vector;
}

void writeZero(ColorF& colour, ColorF& ambient, Point3F& direction) {
    colour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ambient = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    direction = Point3F(0.0f, 0.0f, 0.0f);
}

ColorF scaled(const ColorF& color, F32 factor) {
    return ColorF(color.red * factor, color.green * factor, color.blue * factor,
                  color.alpha * factor);
}
} // namespace

// Each factor stays 0 for a radius of 0 or less.
void kvLightingModelStock::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    const F32 r = newLight->radius;
    if (r > 0.0f) {
        quadraticAttenuation = 1.0f / (r * r);
    }
}

void kvLightingModelAdvanced::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    const F32 r = newLight->radius;
    if (r > 0.0f) {
        linearAttenuation = 6.0f / r;
    }
}

void kvLightingModelInverseSquare::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    const F32 r = newLight->radius;
    if (r > 0.0f) {
        constantAttenuation = 1.0f;
        quadraticAttenuation = 1.0f / (r * r);
    }
}

void kvLightingModelInverseSquareFastFalloff::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    const F32 r = newLight->radius;
    if (r > 0.0f) {
        constantAttenuation = 1.0f;
        quadraticAttenuation = 10.0f / (r * r);
    }
}

void kvLightingModelNearLinear::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    const F32 r = newLight->radius;
    if (r > 0.0f) {
        constantAttenuation = 1.0f;
        linearAttenuation = 1.0f / r;
    }
}

void kvLightingModelNearLinearFastFalloff::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    const F32 r = newLight->radius;
    if (r > 0.0f) {
        constantAttenuation = 1.0f;
        linearAttenuation = 10.0f / r;
    }
}

// ---- The advanced model ---------------------------------------------------------------------

void kvLightingModelAdvanced::prepareStaticLighting() {
    kvLightingModelGLBase::prepareStaticLighting();
    radiusSquared = light->radius * light->radius;
}

void kvLightingModelAdvanced::lightingAtPoint(const Point3F& point, const Point3F& normal,
                                              ColorF& outColour, ColorF& outAmbient,
                                              Point3F& outLightDirection) {
    const LightDescription& l = *light;
    writeZero(outColour, outAmbient, outLightDirection);
    const bool sun = isSun(l.type);
    Point3F toLight = sun ? -l.direction : l.position - point;
    const F32 q = toLight.lengthSquared();
    if (!sun) {
        if (q >= radiusSquared) {
            return;
        }
        toLight.normalize();
    }
    outLightDirection = toLight;
    const bool spot = l.type == LightDescription::KVStaticSpot;
    const F32 spotDot = spot ? mDot(l.direction, toLight) : 0.0f;
    if (spot && spotDot < spotCutCos) {
        return;
    }
    Point3F unitNormal = normal;
    unitNormal.normalize();
    const F32 n = mDot(toLight, unitNormal);
    F32 u = std::clamp(l.kvUseNormals ? n : 1.0f, 0.0f, 1.0f);
    F32 fall = 1.0f;
    if (!sun) {
        fall = std::max(1.0f - q / radiusSquared, 0.0f);
        if (spot) {
            fall *= spotFactor(spotDot);
        }
    }
    u *= fall;
    const F32 v = std::clamp((1.0f - l.kvLocalAmbientAmount) * u, 0.0f, 1.0f);
    outColour = scaled(l.color, v);
    if (!l.kvDoubleSidedAmbient && n <= 0.0f) {
        return;
    }
    outAmbient = scaled(l.color, std::clamp(fall * l.kvLocalAmbientAmount, 0.0f, 1.0f));
}

bool kvLightingModelAdvanced::canLightBox(const Box3F& box) {
    if (light->type == LightDescription::Vector || light->type == LightDescription::Ambient) {
        return true;
    }
    const Point3F& p = light->position;
    const Point3F nearest(std::clamp(p.x, box.min.x, box.max.x),
                          std::clamp(p.y, box.min.y, box.max.y),
                          std::clamp(p.z, box.min.z, box.max.z));
    return (p - nearest).lengthSquared() < radiusSquared;
}

F32 kvLightingModelAdvanced::rangeOf(bool useTenPercent, bool byFormula) {
    return byFormula ? formulaRange(useTenPercent) : light->radius;
}
