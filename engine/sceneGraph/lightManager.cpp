// LightManager: the frame's light list, gathered from "LightSet".
#include "sceneGraph/lightManager.h"

#include "console/sim.h"
#include "console/simSet.h"

#include <algorithm>

void LightManager::registerLights(bool lightingScene) {
    mLights.clear();
    mSunLight = nullptr;
    SimSet* set = dynamic_cast<SimSet*>(Sim::lookupObject("LightSet"));
    if (!set) {
        return;
    }
    for (U32 i = 0; i < set->size(); ++i) {
        set->at(i)->registerLights(this, lightingScene);
    }
}

void LightManager::submitLight(LightDescription* light) {
    mLights.pushBack(light);
    if (light->type == LightDescription::Vector) {
        mSunLight = light;
    }
}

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

void LightManager::selectLights(::Vector<LightDescription*>& out, U32 maximum) {
    std::stable_sort(mLights.begin(), mLights.end(),
                     [](const LightDescription* a, const LightDescription* b) {
                         return a->score > b->score;
                     });
    U32 taken = 0;
    for (U32 i = 0; i < mLights.size() && taken < maximum; ++i) {
        if (mLights[i]->score != 0) {
            out.pushBack(mLights[i]);
            ++taken;
        }
    }
}
