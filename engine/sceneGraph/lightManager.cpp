// LightManager: the frame's light list, gathered from "LightSet", and the hardware light
// slots filled from it for each drawn object.
#include "sceneGraph/lightManager.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/log.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"

#include <algorithm>

namespace {
// Keeps the frame's lights as borrowed pointers in one list, scores them and turns the best into
// enabled GL light slots. A frame starts with registerLights, which asks the members of "LightSet"
// for their lights; for each drawn object a scoring and installing call follows, and
// uninstallGLLights has to run before the next install. Scores live in the lights themselves and
// sorting reorders the shared list, so a new scoring pass overwrites the result of the one before.
const EnumTable::Value LightTypeLabels[] = {
    {LightDescription::Point, "Point"},
    {LightDescription::Spot, "Spot"},
    {LightDescription::Vector, "Vector"},
    {LightDescription::Ambient, "Ambient"},
    {LightDescription::KVStaticPoint, "KVStaticPoint"},
    {LightDescription::KVStaticSpot, "KVStaticSpot"},
};

const GLfloat NoColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const GLfloat WhiteColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

// The 6 is the number of rows in LightTypeLabels and has to change with them.
const EnumTable LightDescription::LightTypeTable = {6, LightTypeLabels};

S32 LightManager::smMaxHardwareLights = 8;

namespace {
// Shared by every manager in the process; while it is null, scoring falls back to the stock score.
const LightManagerRules* gRules = nullptr;
} // namespace

// Keeps only the pointer, so the rules must outlive their use. They have to be set before a
// manager is constructed, because only the constructor calls registerPreferences.
void LightManager::setRules(const LightManagerRules* rules) {
    gRules = rules;
}

S32 LightManager::scoreLight(LightDescription& light, const Point3F& center, F32 radius) {
    return gRules ? gRules->scoreLight(light, center, radius) : scoreLightStock(light);
}

Point3F LightManager::shapeShadowDirection(const SceneObject& shape,
                                           ShapeShadowState& state) const {
    return gRules ? gRules->shapeShadowDirection(*this, shape, state) : state.shadowDirection;
}

LightManager::LightManager() {
    if (gRules) {
        gRules->registerPreferences();
    }
    Con::bindNativeVariable("pref::OpenGL::maxHardwareLights", TypeS32, &smMaxHardwareLights);
}

void LightManager::registerLights(bool lightingScene) {
    if (!mInitialized) {
        // Set before the call, since resetGL returns at once while this is false and the slot
        // limit would stay 0.
        mInitialized = true;
        resetGL();
    }
    if (mLightsInstalled) {
        Con::logError("LightManager::registerLights: lights are already installed.");
        uninstallGLLights();
    }
    mLights.clear();
    // The sun goes with the list: its owner may be gone by the next frame.
    mSunLight = nullptr;
    // The cast also gives null for an object that is not a SimSet; the frame then simply has no
    // lights.
    SimSet* set = dynamic_cast<SimSet*>(Sim::lookupObject("LightSet"));
    if (!set) {
        return;
    }
    for (U32 i = 0; i < set->size(); ++i) {
        set->at(i)->registerLights(this, lightingScene);
    }
}

// The light is not owned: it must stay alive until the next registerLights or until removeLight
// takes it out. With several "Vector" lights the last one submitted is the sun.
void LightManager::submitLight(LightDescription* light) {
    mLights.pushBack(light);
    if (light->type == LightDescription::Vector) {
        mSunLight = light;
    }
}

// Clearing mSunLight keeps sunDirection from reading a light that is gone. Another "Vector" light
// still in the list does not take its place.
void LightManager::removeLight(LightDescription* light) {
    for (U32 i = 0; i < mLights.size(); ++i) {
        if (mLights[i] == light) {
            mLights.eraseFast(i);
            break;
        }
    }
    if (mSunLight == light) {
        mSunLight = nullptr;
    }
}

Point3F LightManager::sunDirection() const {
    return mSunLight ? mSunLight->direction : Point3F(0.0f, 0.0f, -1.0f);
}

// The radius is half the box's diagonal: a box from (0, 0, 0) to (2, 4, 4) has its centre at (1,
// 2, 2) and radius 3.
U32 LightManager::installGLLightsForBox(const Box3F& box) {
    const Point3F center = box.center();
    return installGLLightsForSphere(center, (box.max - center).length());
}

U32 LightManager::installGLLightsForSphere(const Point3F& center, F32 radius) {
    for (U32 i = 0; i < mLights.size(); ++i) {
        LightDescription* light = mLights[i];
        const bool takesPart = sunEnabled || light->type != LightDescription::Vector;
        // Score 0 keeps a switched-off sun out of the slots, because installGLLights stops at the
        // first 0.
        light->score = takesPart ? scoreLight(*light, center, radius) : 0;
    }
    return installGLLights();
}

// Slots are numbered on from mInstalledCount, so an install without an uninstall in between would
// take the slots after those already in use.
U32 LightManager::installGLLights() {
    mLightsInstalled = true;
    sortLights();
    for (U32 i = 0; i < mLights.size() && i < mMaxGLLights; ++i) {
        LightDescription* light = mLights[i];
        // The list is sorted highest first, so no light after a 0 can score above it.
        if (light->score == 0) {
            break;
        }
        const GLenum slot = GL_LIGHT0 + mInstalledCount;
        glEnable(slot);
        ++mInstalledCount;
        if (gRules) {
            gRules->installGLLight(*light, slot);
        }
    }
    const GLfloat ambient[4] = {ambientColor.red, ambientColor.green, ambientColor.blue,
                                ambientColor.alpha};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHTING);
    return mInstalledCount;
}

void LightManager::uninstallGLLights() {
    if (!mLightsInstalled) {
        Con::logError("LightManager::uninstallGLLights: no lights installed!");
        return;
    }
    // The three public settings below go back to their defaults here, so a caller has to set them
    // again for each object, before installing.
    mLightsInstalled = false;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, NoColor);
    ambientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    sunLevel = 1.0f;
    sunEnabled = true;
    glDisable(GL_LIGHTING);
    for (U32 i = 0; i < mInstalledCount; ++i) {
        glDisable(GL_LIGHT0 + i);
    }
    mInstalledCount = 0;
}

// Ignores position and distance. A sun with colour 0.5 and ambient 0.25 in all channels has
// intensity 0.75 x 1.004 = 0.753 and scores 175; the clamp caps the score at 200.
S32 LightManager::scoreLightStock(const LightDescription& light) {
    if (light.type != LightDescription::Vector && light.type != LightDescription::Ambient) {
        return 1;
    }
    const ColorF& c = light.color;
    const ColorF& a = light.ambientColor;
    const F32 intensity = 0.346f * (c.red + a.red) + 0.588f * (c.green + a.green) +
                          0.07f * (c.blue + a.blue);
    return 100 + S32(100.0f * std::clamp(intensity, 0.0f, 1.0f));
}

void LightManager::scoreAndSelectStock(::Vector<LightDescription*>& out, U32 maximum) {
    for (U32 i = 0; i < mLights.size(); ++i) {
        mLights[i]->score = scoreLightStock(*mLights[i]);
    }
    selectLights(out, maximum);
}

// Unlike installGLLightsForSphere, this scores the sun whatever sunEnabled says.
void LightManager::scoreAndSelect(const Point3F& center, F32 radius,
                                  ::Vector<LightDescription*>& out, U32 maximum) {
    for (U32 i = 0; i < mLights.size(); ++i) {
        mLights[i]->score = scoreLight(*mLights[i], center, radius);
    }
    selectLights(out, maximum);
}

// Appends without emptying out first, so maximum limits what this call adds, not the final size.
void LightManager::selectLights(::Vector<LightDescription*>& out, U32 maximum) {
    sortLights();
    U32 taken = 0;
    for (U32 i = 0; i < mLights.size() && taken < maximum; ++i) {
        if (mLights[i]->score != 0) {
            out.pushBack(mLights[i]);
            ++taken;
        }
    }
}

// Does not sort: it relies on the order and scores left by the last scoring pass, and would stop
// early at a low score in an unsorted list.
void LightManager::getBestLights(::Vector<LightDescription*>& out) const {
    out.clear();
    for (U32 i = 0; i < mLights.size(); ++i) {
        if (mLights[i]->score < 1 || S32(out.size()) >= smMaxHardwareLights) {
            break;
        }
        out.pushBack(mLights[i]);
    }
}

void LightManager::sortLights() {
    // A stable sort leaves lights with equal scores in their present order, so ties do not swap
    // slots at random.
    std::stable_sort(mLights.begin(), mLights.end(),
                     [](const LightDescription* a, const LightDescription* b) {
                         return a->score > b->score;
                     });
}

// Changing the limit drops the installed lights, so the next install starts under the new one. A
// negative preference arrives from resetGL as a huge unsigned count and is cut to the hardware
// maximum.
void LightManager::setMaxGLLights(U32 count) {
    GLint hardwareMaximum = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &hardwareMaximum);
    if (count > U32(hardwareMaximum)) {
        Con::logError("LightManager::setMaxGLLights: too many lights. setting to hardware max %d",
                      hardwareMaximum);
        count = U32(hardwareMaximum);
    }
    mMaxGLLights = count;
    if (mLightsInstalled) {
        uninstallGLLights();
    }
}

// A changed light-count preference reaches the slot limit only through here, while getBestLights
// reads it directly.
void LightManager::resetGL() {
    if (!mInitialized) {
        return;
    }
    if (mLightsInstalled) {
        uninstallGLLights();
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, NoColor);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, WhiteColor);
    setMaxGLLights(U32(smMaxHardwareLights));
}

// Has no effect on a manager that has not yet gathered lights; its first registerLights does the
// same reset.
ConsoleFunction(resetLighting, void, 1, 1, "()") {
    if (!gClientSceneGraph) {
        Con::logError("LightManager::cResetLighting: no client scenegraph!");
        return;
    }
    gClientSceneGraph->getLightManager()->resetGL();
}

