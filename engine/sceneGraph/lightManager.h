// LightManager and LightDescription: the lights of one frame, gathered from the set
// "LightSet", scored and put into the hardware light slots for each object drawn with
// dynamic lighting. The rules of the lighting add-on (scoreLight, shapeShadowDirection, each
// light's lighting model, its preferences) come from the add-on in engine/lighting, which
// stands above this library and installs them as the program starts (LightManagerRules).
#pragma once

#include "console/consoleBaseType.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/types.h"

class LightManager;
class SceneObject;
struct LightDescription;
struct ShapeShadowState;

// What the lighting add-on decides for the light manager.
class LightManagerRules {
public:
    virtual S32 scoreLight(LightDescription& light, const Point3F& center, F32 radius) const = 0;
    virtual Point3F shapeShadowDirection(const LightManager& manager, const SceneObject& shape,
                                         ShapeShadowState& state) const = 0;
    // Puts the light into the enabled GL light slot through its lighting model.
    virtual void installGLLight(LightDescription& light, U32 slot) const = 0;
    // Binds the add-on's preferences when the manager is made.
    virtual void registerPreferences() const = 0;

protected:
    ~LightManagerRules() = default;
};

struct LightDescription {
    // Numbers reach scripts through the labels of LightTypeTable.
    enum Type : S32 {
        Point = 0,
        Spot = 1,
        Vector = 2, // directional: the sun
        Ambient = 3,
        KVStaticPoint = 4,
        KVStaticSpot = 5,
    };
    static const EnumTable LightTypeTable;

    S32 type = Point;
    Point3F position;
    Point3F direction;
    ColorF color = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ColorF ambientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    F32 radius = 0.0f;
    F32 kvSpotAngle = 90.0f; // full cone angle, degrees
    // The add-on installed this static light as one of the drawn shape's light-group lights.
    bool inLightGroup = false;
    bool kvCastsShadows = true;
    // The light (or its ambient share) reaches only objects in its zones.
    bool kvDiffuseRestrictZone = false;
    bool kvAmbientRestrictZone = false;
    S32 zone[2] = {-1, -1};
    F32 kvLocalAmbientAmount = 0.0f; // share 0..1 of the colour given as ambient
    bool kvSmoothSpotLight = false;
    bool kvDoubleSidedAmbient = false;
    bool colourFromEmitter = false;
    // Interned name of the lighting model; null, or no match, means the stock model.
    StringTableEntry kvLightingModelName = nullptr;
    bool kvUseNormals = true;
    S32 score = 0;

    // Whether the light applies to objects in the zone.
    bool affectsZone(S32 zoneNumber) const {
        return !kvDiffuseRestrictZone || zoneNumber == zone[0] || zoneNumber == zone[1];
    }
};

// The smoothed shadow direction a shape keeps between samples.
struct ShapeShadowState {
    U32 shadowDirectionTime = 0; // milliseconds of the last sample
    Point3F shadowDirection;
};

class LightManager {
public:
    // "$pref::OpenGL::maxHardwareLights": one value for the whole process.
    static S32 smMaxHardwareLights;

    // Binds the add-on's preferences and "$pref::OpenGL::maxHardwareLights".
    LightManager();

    // Starts a frame's gathering: uninstalls lights left installed, empties the list and
    // the sun, then asks every member of "LightSet", in order, for its lights.
    void registerLights(bool lightingScene);
    // A "Vector" light also becomes the sun.
    void submitLight(LightDescription* light);
    void removeLight(LightDescription* light);
    void getLights(::Vector<LightDescription*>& out) const { out = mLights; }
    LightDescription* sunLight() const { return mSunLight; }
    // The sun's direction, (0, 0, -1) without a sun.
    Point3F sunDirection() const;

    // Score the lights for the sphere around the box (or the sphere), then install them.
    U32 installGLLightsForBox(const Box3F& box);
    U32 installGLLightsForSphere(const Point3F& center, F32 radius);
    // Installs the best lights by their scores into the hardware slots; returns how many.
    U32 installGLLights();
    void uninstallGLLights();

    // Scores every light with the stock score (or the add-on's for the sphere), then
    // selects.
    void scoreAndSelectStock(::Vector<LightDescription*>& out, U32 maximum);
    void scoreAndSelect(const Point3F& center, F32 radius, ::Vector<LightDescription*>& out,
                        U32 maximum);
    // Sorts the list by score, highest first, and appends each light whose score is not 0,
    // at most maximum of them.
    void selectLights(::Vector<LightDescription*>& out, U32 maximum);
    // 100..200 by brightness for the sun and ambient lights, 1 for every other type.
    static S32 scoreLightStock(const LightDescription& light);

    void setMaxGLLights(U32 count);
    // Sets the material defaults and the slot count from the preference, once initialized.
    void resetGL();
    static S32 getMaxHardwareLights() { return smMaxHardwareLights; }

    // The frame's lights in their sorted order while they score at least 1, at most
    // "$pref::OpenGL::maxHardwareLights".
    void getBestLights(::Vector<LightDescription*>& out) const;

    // ---- The lighting add-on's rules (installed by engine/lighting) ----
    // The add-on's score of the light for an object bounded by the sphere; the stock score
    // while no rules are installed.
    static S32 scoreLight(LightDescription& light, const Point3F& center, F32 radius);
    // The smoothed direction the shape's shadow falls in; the last one kept while no rules
    // are installed.
    Point3F shapeShadowDirection(const SceneObject& shape, ShapeShadowState& state) const;
    static void setRules(const LightManagerRules* rules);

    U32 maxGLLights() const { return mMaxGLLights; }
    U32 installedCount() const { return mInstalledCount; }
    bool lightsInstalled() const { return mLightsInstalled; }

    // Whether the "Vector" light takes part in per-object selection.
    bool sunEnabled = true;
    // Brightness 0..1 of the scene lighting at the object drawn now; dims the sun.
    F32 sunLevel = 1.0f;
    // Added to the GL light model's ambient.
    ColorF ambientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);

private:
    void sortLights();

    ::Vector<LightDescription*> mLights;
    U32 mMaxGLLights = 0;
    U32 mInstalledCount = 0;
    bool mLightsInstalled = false;
    bool mInitialized = false;
    LightDescription* mSunLight = nullptr;
};
