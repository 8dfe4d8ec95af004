// The six lighting models: their attenuation factors, and the advanced model's falloff to
// nothing at the light's radius.
#include "lighting/kvLightingModels.h"

#include "sceneGraph/lightManager.h"

#include <algorithm>

namespace {
bool isSun(S32 type) {
    return type == LightDescription::Vector;
}
} // namespace

// The factors: constant, linear x r and quadratic x r^2.
void kvLightingModelStock::setLight(LightDescription* newLight) {
    // The base call comes first: it binds the light whose radius is read next and zeroes the
    // factors.
    kvLightingModelGLBase::setLight(newLight);
    setFactorsFromRadius(0.0f, 0.0f, 1.0f);
}

// D = 6d / r, a strength of 1/6 at the radius. These factors serve attenuationAt, GL and
// formulaRange; lightingAtPoint has its own falloff.
void kvLightingModelAdvanced::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    setFactorsFromRadius(0.0f, 6.0f, 0.0f);
}

// D = 1 + (d / r)^2, so the strength is 1 at the light and 1/2 at the radius.
void kvLightingModelInverseSquare::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    setFactorsFromRadius(1.0f, 0.0f, 1.0f);
}

// As the inverse square model, but 1/11 at the radius.
void kvLightingModelInverseSquareFastFalloff::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    setFactorsFromRadius(1.0f, 0.0f, 10.0f);
}

// D = 1 + d / r, again 1/2 at the radius.
void kvLightingModelNearLinear::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    setFactorsFromRadius(1.0f, 1.0f, 0.0f);
}

// Already 1/2 at a tenth of the radius, and 1/11 at the radius.
void kvLightingModelNearLinearFastFalloff::setLight(LightDescription* newLight) {
    kvLightingModelGLBase::setLight(newLight);
    setFactorsFromRadius(1.0f, 10.0f, 0.0f);
}

// ---- The advanced model ---------------------------------------------------------------------

void kvLightingModelAdvanced::prepareStaticLighting() {
    kvLightingModelGLBase::prepareStaticLighting();
    // setLight does not refresh this, so lightingAtPoint and canLightBox need this call after
    // every setLight.
    radiusSquared = light->radius * light->radius;
}

void kvLightingModelAdvanced::lightingAtPoint(const Point3F& point, const Point3F& normal,
                                              ColorF& outColour, ColorF& outAmbient,
                                              Point3F& outLightDirection) {
    const LightDescription& l = *light;
    // Dark outputs are written first, so each early return leaves the colours it has not set
    // black.
    writeDark(outColour, outAmbient, outLightDirection);
    const bool sun = isSun(l.type);
    Point3F toLight = sun ? -l.direction : l.position - point;
    const F32 q = toLight.lengthSquared();
    if (!sun) {
        // This also turns away a zero radius, which keeps the division by radiusSquared below
        // valid.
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
        // Linear in the squared distance: at 5 of a radius of 10 it is 1 - 25 / 100 = 0.75.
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
    // The ambient part uses fall rather than u, so the surface's angle does not weaken it.
    outAmbient = scaled(l.color, std::clamp(fall * l.kvLocalAmbientAmount, 0.0f, 1.0f));
}

bool kvLightingModelAdvanced::canLightBox(const Box3F& box) {
    if (light->type == LightDescription::Vector || light->type == LightDescription::Ambient) {
        return true;
    }
    const Point3F& p = light->position;
    // Strictly less, matching lightingAtPoint, which gives nothing at exactly the radius.
    return (p - nearestPoint(box, p)).lengthSquared() < radiusSquared;
}

F32 kvLightingModelAdvanced::rangeOf(bool useTenPercent, bool byFormula) {
    // The plain range is the radius, where lightingAtPoint ends; the formula range follows the 6 /
    // r factor and can exceed it, as 10r / 6 does at ten percent.
    return byFormula ? formulaRange(useTenPercent) : light->radius;
}
