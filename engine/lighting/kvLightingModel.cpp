// kvLightingModelGLBase: the operations the OpenGL-style models share.
#include "lighting/kvLightingModel.h"

#include "lighting/lightingAddOn.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"

#include <algorithm>
#include <cmath>

namespace {
// Below this share of full brightness (1 / 255) a light adds nothing visible.
const F32 VisibleLevel = 0.00392f;
const F32 VisibleColourLevel = 0.0039215f;

bool isDirectional(S32 type) {
    return type == LightDescription::Vector || type == LightDescription::Ambient;
}

bool isSpot(S32 type) {
    return type == LightDescription::Spot || type == LightDescription::KVStaticSpot;
}

void lightVector(GLenum glLight, GLenum name, F32 x, F32 y, F32 z, F32 w) {
    const GLfloat value[4] = {x, y, z, w};
    glLightfv(glLight, name, value);
}

void lightColour(GLenum glLight, GLenum name, const ColorF& c) {
    lightVector(glLight, name, c.red, c.green, c.blue, c.alpha);
}
} // namespace

void kvLightingModelGLBase::writeDark(ColorF& colour, ColorF& ambient, Point3F& direction) {
    colour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ambient = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    direction = Point3F(0.0f, 0.0f, 0.0f);
}

ColorF kvLightingModelGLBase::scaled(const ColorF& color, F32 factor) {
    return ColorF(color.red * factor, color.green * factor, color.blue * factor,
                  color.alpha * factor);
}

Point3F kvLightingModelGLBase::nearestPoint(const Box3F& box, const Point3F& p) {
    return Point3F(std::clamp(p.x, box.min.x, box.max.x), std::clamp(p.y, box.min.y, box.max.y),
                   std::clamp(p.z, box.min.z, box.max.z));
}

// The factors return to 0 here because setFactorsFromRadius leaves them alone when the radius is
// not positive. GL wants the vector toward a directional light, hence the negated direction with w
// = 0.
void kvLightingModelGLBase::setLight(LightDescription* newLight) {
    kvLightingModel::setLight(newLight);
    constantAttenuation = 0.0f;
    linearAttenuation = 0.0f;
    quadraticAttenuation = 0.0f;
    const ColorF& c = newLight->color;
    const ColorF& a = newLight->ambientColor;
    glDiffuse = ColorF(c.red, c.green, c.blue, 1.0f);
    glAmbient = ColorF(a.red, a.green, a.blue, 1.0f);
    const Point3F& p = newLight->position;
    const Point3F& d = newLight->direction;
    glPosition = Point4F(p.x, p.y, p.z, 1.0f);
    glDirection = Point4F(-d.x, -d.y, -d.z, 0.0f);
}

// With radius 10 and scales 0, 0, 1 the quadratic factor is 0.01, so D reaches 1 at distance 10.
void kvLightingModelGLBase::setFactorsFromRadius(F32 constant, F32 linearScale,
                                                 F32 quadraticScale) {
    const F32 r = light->radius;
    if (r > 0.0f) {
        constantAttenuation = constant;
        linearAttenuation = linearScale / r;
        quadraticAttenuation = quadraticScale / (r * r);
    }
}

void kvLightingModelGLBase::applyToGL(GLenum glLight) {
    if (isDirectional(light->type)) {
        applyDirectionalToGL(glLight);
    } else {
        applyPositionalToGL(glLight);
    }
}

void kvLightingModelGLBase::applyPositionalToGL(GLenum glLight) {
    // GL transforms the position and spot direction by the modelview matrix current at this call,
    // so that matrix must map the light's space to eye space.
    lightVector(glLight, GL_POSITION, glPosition.x, glPosition.y, glPosition.z, glPosition.w);
    const bool spot = isSpot(light->type);
    if (spot) {
        lightVector(glLight, GL_SPOT_DIRECTION, glDirection.x, glDirection.y, glDirection.z, 0.0f);
    }
    lightColour(glLight, GL_DIFFUSE, glDiffuse);
    // The slot keeps what its previous light set, so unused terms are cleared explicitly.
    lightVector(glLight, GL_AMBIENT, 0.0f, 0.0f, 0.0f, 0.0f);
    lightVector(glLight, GL_SPECULAR, 0.0f, 0.0f, 0.0f, 0.0f);
    // GL refuses cut-offs outside 0..90 other than 180, keeping the slot's old one.
    const F32 cutoff = spot ? std::clamp(light->kvSpotAngle * 0.5f, 0.0f, 90.0f) : 180.0f;
    // kvSpotAngle is the full cone and GL takes the half angle: 90 degrees gives a cut-off of 45.
    glLightf(glLight, GL_SPOT_CUTOFF, cutoff);
    glLightf(glLight, GL_CONSTANT_ATTENUATION, constantAttenuation);
    glLightf(glLight, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);
    glLightf(glLight, GL_LINEAR_ATTENUATION, linearAttenuation);
}

// The sun and ambient lights: directional, the diffuse dimmed by the scene level at the
// object less the light's own ambient.
void kvLightingModelGLBase::applyDirectionalToGL(GLenum glLight) {
    // k is the mean of the ambient channels. An ambient of 0.3 in each at level 1 scales the
    // diffuse by 0.7.
    const F32 k = (glAmbient.red + glAmbient.green + glAmbient.blue) * 0.33333334f;
    LightManager* manager = gClientSceneGraph ? gClientSceneGraph->getLightManager() : nullptr;
    const F32 level = manager && manager->sunEnabled ? manager->sunLevel : 1.0f;
    const F32 f = std::clamp(level - k, 0.0f, 1.0f);
    // The dimming is stored in glDiffuse itself, so each call relies on a setLight before it;
    // otherwise the factor is applied again.
    glDiffuse.red *= f;
    glDiffuse.green *= f;
    glDiffuse.blue *= f;
    lightVector(glLight, GL_POSITION, glDirection.x, glDirection.y, glDirection.z, glDirection.w);
    lightColour(glLight, GL_DIFFUSE, glDiffuse);
    lightColour(glLight, GL_AMBIENT, glAmbient);
    lightVector(glLight, GL_SPECULAR, 0.0f, 0.0f, 0.0f, 0.0f);
    recordSunColour(*light, glDiffuse, glAmbient);
    // With w = 0 GL applies neither attenuation nor a cone; these calls replace the values a
    // positional light left in the slot.
    glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
    glLightf(glLight, GL_CONSTANT_ATTENUATION, 0.0f);
    glLightf(glLight, GL_QUADRATIC_ATTENUATION, 0.0f);
    glLightf(glLight, GL_LINEAR_ATTENUATION, 1.0f);
}

void kvLightingModelGLBase::prepareStaticLighting() {
    kvLightingModel::prepareStaticLighting();
    // Half the cone angle in radians: 60 degrees gives cos 30 = 0.866 and a range of 0.134.
    // spotFactor and the cone test read these, so a spot needs this call after its setLight.
    const F32 c = std::cos(light->kvSpotAngle * F32(M_PI) / 360.0f);
    spotCutCos = c;
    spotRange = 1.0f - c;
    spotInnerCos = c;
}

F32 kvLightingModelGLBase::denominatorAt(F32 distanceSquared) const {
    F32 d = constantAttenuation + quadraticAttenuation * distanceSquared;
    if (linearAttenuation > 0.0f) {
        d += linearAttenuation * std::sqrt(distanceSquared);
    }
    return d;
}

F32 kvLightingModelGLBase::spotFactor(F32 spotDot) const {
    // A cone of no width lights nothing rather than dividing by zero.
    if (spotRange <= 0.0f) {
        return 0.0f;
    }
    // In a 60 degree cone a dot product of 0.933 lies halfway between edge and axis, so s is 0.5.
    F32 s = std::clamp((spotDot - spotInnerCos) / spotRange, 0.0f, 1.0f);
    if (light->kvSmoothSpotLight) {
        // Smoothing lowers the outer part only: 0.5 becomes 0.5 x 0.6 = 0.3, while from about 0.83
        // up s is unchanged.
        s *= std::min(1.2f * s, 1.0f);
    }
    return s;
}

void kvLightingModelGLBase::lightingAtPoint(const Point3F& point, const Point3F& normal,
                                            ColorF& outColour, ColorF& outAmbient,
                                            Point3F& outLightDirection) {
    const LightDescription& l = *light;
    const bool sun = l.type == LightDescription::Vector;
    // An alias, so the direction output is filled while the light is worked out; writeDark clears
    // it again on the dark paths.
    Point3F& toLight = outLightDirection;
    toLight = sun ? -l.direction : l.position - point;
    const bool ambientThrough = l.kvDoubleSidedAmbient && l.kvLocalAmbientAmount >= VisibleLevel;
    // Only the sign matters here, so neither vector needs unit length. A surface facing away goes
    // on only when double-sided ambient has a visible share.
    if (!(mDot(toLight, normal) > 0.0f) && !ambientThrough) {
        writeDark(outColour, outAmbient, outLightDirection);
        return;
    }
    F32 a = 1.0f;
    F32 spotDot = 0.0f;
    if (!sun) {
        const F32 d = denominatorAt(toLight.lengthSquared());
        // D must be tested before the division: it is 0 when the radius gave no factors, or at the
        // light's own position with no constant factor. Strengths up to VisibleLevel count as
        // dark.
        if (!(d > 0.0f) || !(1.0f / d > VisibleLevel)) {
            writeDark(outColour, outAmbient, outLightDirection);
            return;
        }
        a = 1.0f / d;
        toLight.normalize();
        if (l.type == LightDescription::KVStaticSpot) {
            // A spot's direction points back from the lit side to the light, so the dot product is
            // 1 on the cone's axis.
            spotDot = mDot(toLight, l.direction);
            if (spotDot < spotCutCos) {
                writeDark(outColour, outAmbient, outLightDirection);
                return;
            }
        }
    }
    Point3F unitNormal = normal;
    unitNormal.normalize();
    // The sun's vector was not normalised above, so n is a true cosine only if its direction has
    // unit length.
    const F32 n = std::clamp(mDot(toLight, unitNormal), 0.0f, 1.0f);
    const F32 s = l.type == LightDescription::KVStaticSpot ? spotFactor(spotDot) : 1.0f;
    const F32 w = s * a;
    F32 v = l.kvUseNormals ? w * n : w;
    // The local ambient share is taken out of the direct light and returned below without the
    // normal. With w = 0.5, n = 0.5 and a share of 0.2, the colour factor is 0.2 and the ambient
    // factor 0.1. The clamp also holds strengths above 1 close to the light.
    v = std::clamp(v * (1.0f - l.kvLocalAmbientAmount), 0.0f, 1.0f);
    outColour = scaled(l.color, v);
    if (!l.kvDoubleSidedAmbient && n <= 0.0f) {
        return;
    }
    outAmbient = scaled(l.color, std::clamp(l.kvLocalAmbientAmount * w, 0.0f, 1.0f));
}

// Position and type come from target but the factors from the bound light, so both should be the
// same light, as attenuationOf arranges. Directional lights score a fixed 0.5, and the floor on D
// caps the score at one million.
F32 kvLightingModelGLBase::attenuationAt(const LightDescription& target, const Point3F& point) {
    if (isDirectional(target.type)) {
        return 0.5f;
    }
    const F32 d = denominatorAt((target.position - point).lengthSquared());
    return std::max(1.0f / std::max(d, 0.000001f), 0.0f);
}

// Tests the box point nearest the light, where the strength is greatest. A light inside the box
// has q = 0 and counts at full strength, which also avoids dividing by a D of 0.
bool kvLightingModelGLBase::canLightBox(const Box3F& box) {
    if (isDirectional(light->type)) {
        return true;
    }
    const F32 q = (light->position - nearestPoint(box, light->position)).lengthSquared();
    F32 a = 1.0f;
    if (q > 0.0f) {
        const F32 d = denominatorAt(q);
        // At a positive distance D is 0 only when no factor was set, so such a light reaches
        // nothing.
        if (d <= 0.0f) {
            return false;
        }
        a = 1.0f / d;
    }
    const ColorF& c = light->color;
    return c.red * a >= VisibleColourLevel || c.green * a >= VisibleColourLevel ||
           c.blue * a >= VisibleColourLevel;
}

// Solves D(d) = t, the distance where strength falls to 1/10 or about 1/255. With constant 1,
// linear 0.1 and t = 10 the range is 9 / 0.1 = 90. The linear factor wins when both are set, so
// the result is exact only for models using one of them.
F32 kvLightingModelGLBase::formulaRange(bool useTenPercent) const {
    const F32 t = useTenPercent ? 10.0f : 255.00447f;
    const F32 c = t - constantAttenuation;
    if (c <= 0.0f) {
        return 0.0f;
    }
    if (linearAttenuation > 0.0f) {
        return c / linearAttenuation;
    }
    if (quadraticAttenuation > 0.0f) {
        return std::sqrt(c / quadraticAttenuation);
    }
    // A constant alone never weakens with distance, so a huge range stands for no limit.
    return constantAttenuation > 0.0f ? 1000000.0f : 0.0f;
}

// The base has no other rule, so byFormula makes no difference here.
F32 kvLightingModelGLBase::rangeOf(bool useTenPercent, bool byFormula) {
    return formulaRange(useTenPercent);
}

void kvLightingModelGLBase::getAttenuation(Point3F& out) {
    out.set(constantAttenuation, linearAttenuation, quadraticAttenuation);
}
