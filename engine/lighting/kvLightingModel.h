// kvLightingModel: how strongly one light reaches a point. A model turns a light into GL
// light parameters, tells whether the light reaches a box, scores it at a point, gives its
// range and the colour it casts on a surface point for light maps. Six models exist, one
// per class, created before main in a fixed registry order that script enumerates.
//
// Use: findByName, setLight, (prepareStaticLighting before light-map work), any of the
// queries, resetLight. The instances are shared and hold one bound light at a time.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/glTypes.h"
#include "platform/types.h"

struct LightDescription;

class kvLightingModel {
public:
    // Forms the display name "KV - <modelName> (Lumenset)", interns it and registers the
    // model at the end of the registry.
    explicit kvLightingModel(const char* modelName);

    virtual void setLight(LightDescription* light);
    virtual void applyToGL(GLenum glLight) {}
    virtual void prepareStaticLighting() { staticPrepared = true; }
    virtual void lightingAtPoint(const Point3F& point, const Point3F& normal, ColorF& outColour,
                                 ColorF& outAmbient, Point3F& outLightDirection) {}
    virtual void resetLight();
    virtual F32 attenuationAt(const LightDescription& light, const Point3F& point) {
        return 0.0f;
    }
    virtual bool canLightBox(const Box3F& box) = 0;
    virtual F32 rangeOf(bool useTenPercent, bool byFormula) = 0;
    // The constant, linear and quadratic factors as x, y, z.
    virtual void getAttenuation(Point3F& out) = 0;

    StringTableEntry getName() const { return name; }

    // The model whose display name is this interned text; the stock model for null, empty
    // or unknown names.
    static kvLightingModel* findByName(StringTableEntry modelName);
    // How strongly the light reaches the point through its own model, bound for the query.
    static F32 attenuationOf(LightDescription& light, const Point3F& point);
    static U32 getModelCount();
    // The add-on's advanced model (the stock one is findByName's fallback).
    static kvLightingModel* advancedModel();
    static kvLightingModel* getModel(U32 index);

    bool lightBound = false;
    bool staticPrepared = false;
    LightDescription* light = nullptr;
    StringTableEntry name = nullptr;

protected:
    // Static instances only; never deleted through the base.
    ~kvLightingModel() = default;
};

// What the OpenGL-style models share: the three attenuation factors with 1 / D as the
// strength, D(d) = constant + linear d + quadratic d^2, and the light in GL form.
class kvLightingModelGLBase : public kvLightingModel {
public:
    using kvLightingModel::kvLightingModel;

    void setLight(LightDescription* light) override;
    void applyToGL(GLenum glLight) override;
    void prepareStaticLighting() override;
    void lightingAtPoint(const Point3F& point, const Point3F& normal, ColorF& outColour,
                         ColorF& outAmbient, Point3F& outLightDirection) override;
    F32 attenuationAt(const LightDescription& light, const Point3F& point) override;
    bool canLightBox(const Box3F& box) override;
    F32 rangeOf(bool useTenPercent, bool byFormula) override;
    void getAttenuation(Point3F& out) override;

    F32 constantAttenuation = 0.0f;
    F32 linearAttenuation = 0.0f;
    F32 quadraticAttenuation = 0.0f;
    F32 spotCutCos = 0.0f;
    F32 spotRange = 0.0f;
    F32 spotInnerCos = 0.0f;
    ColorF glDiffuse;
    ColorF glAmbient;
    Point4F glPosition;
    Point4F glDirection;

protected:
    ~kvLightingModelGLBase() = default;
    // constant, linearScale / r and quadraticScale / r^2 from the bound light's radius r;
    // all stay 0 when r <= 0.
    void setFactorsFromRadius(F32 constant, F32 linearScale, F32 quadraticScale);
    void applyPositionalToGL(GLenum glLight);
    void applyDirectionalToGL(GLenum glLight);
    // The outputs of lightingAtPoint where the light casts nothing.
    static void writeDark(ColorF& colour, ColorF& ambient, Point3F& direction);
    // All four channels times the factor.
    static ColorF scaled(const ColorF& color, F32 factor);
    // The point of the box nearest to p, each axis clamped.
    static Point3F nearestPoint(const Box3F& box, const Point3F& p);
    // D at the squared distance; the square root only when the linear factor is used.
    F32 denominatorAt(F32 distanceSquared) const;
    // The spot factor of a spot dot product: 0..1 across the cone, softened when smooth.
    F32 spotFactor(F32 spotDot) const;
    // The OpenGL-style rule of rangeOf.
    F32 formulaRange(bool useTenPercent) const;
};
