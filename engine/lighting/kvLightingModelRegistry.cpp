// The registry of lighting models: the six instances, created before main in registry
// order, the lookup by name and the script functions that enumerate them.
#include "lighting/kvLightingModel.h"

#include "console/consoleFunctions.h"
#include "core/stringTable.h"
#include "lighting/kvLightingModels.h"
#include "sceneGraph/lightManager.h"
#include "platform/platformString.h"

#include <cstdio>
#include <vector>

namespace {
// Function-local, so it exists before the first model registers.
std::vector<kvLightingModel*>& registry() {
    static std::vector<kvLightingModel*> models;
    return models;
}
} // namespace

kvLightingModel::kvLightingModel(const char* modelName) {
    char text[128];
    std::snprintf(text, sizeof(text), "KV - %s (Lumenset)", modelName);
    name = internString(text);
    registry().push_back(this);
}

void kvLightingModel::setLight(LightDescription* newLight) {
    staticPrepared = false;
    lightBound = true;
    light = newLight;
}

void kvLightingModel::resetLight() {
    lightBound = false;
    staticPrepared = false;
    light = nullptr;
}

namespace {
// Defined in registry order.
kvLightingModelStock gStockModel;
kvLightingModelAdvanced gAdvancedModel;
kvLightingModelInverseSquare gInverseSquareModel;
kvLightingModelInverseSquareFastFalloff gInverseSquareFastFalloffModel;
kvLightingModelNearLinear gNearLinearModel;
kvLightingModelNearLinearFastFalloff gNearLinearFastFalloffModel;
} // namespace

kvLightingModel* kvLightingModel::advancedModel() {
    return &gAdvancedModel;
}

kvLightingModel* kvLightingModel::findByName(StringTableEntry modelName) {
    if (modelName && modelName[0]) {
        const std::vector<kvLightingModel*>& models = registry();
        for (U32 i = 0; i < models.size(); ++i) {
            if (models[i]->name == modelName) {
                return models[i];
            }
        }
    }
    return &gStockModel;
}

F32 kvLightingModel::attenuationOf(LightDescription& light, const Point3F& point) {
    kvLightingModel* model = findByName(light.kvLightingModelName);
    model->setLight(&light);
    const F32 attenuation = model->attenuationAt(light, point);
    model->resetLight();
    return attenuation;
}

U32 kvLightingModel::getModelCount() {
    return static_cast<U32>(registry().size());
}

kvLightingModel* kvLightingModel::getModel(U32 index) {
    return index < registry().size() ? registry()[index] : nullptr;
}

ConsoleFunction(kvLightingModelCount, S32, 1, 1, "()") {
    return S32(kvLightingModel::getModelCount());
}

// The index is compared unsigned, so a negative one names no model.
ConsoleFunction(kvLightingModelName, const char*, 2, 2, "(index)") {
    kvLightingModel* model = kvLightingModel::getModel(U32(stringToInt(argv[1])));
    return model ? model->getName() : "";
}
