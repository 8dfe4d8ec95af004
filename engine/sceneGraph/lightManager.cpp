// LightManager: the frame's light list, gathered from "LightSet".
#include "sceneGraph/lightManager.h"

#include "console/sim.h"
#include "console/simSet.h"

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
