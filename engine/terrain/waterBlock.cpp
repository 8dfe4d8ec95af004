// WaterBlock's place in the world, its surface height and reflection settings.
#include "terrain/waterBlock.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "dgl/shaderManager.h"

IMPLEMENT_CO_NETOBJECT(WaterBlock);

bool WaterBlock::smRenderSpecular = true;
bool WaterBlock::smDynamicReflections = true;
bool WaterBlock::smCameraInLiquid = false;
S32 WaterBlock::smCameraLiquidType = 0;

void WaterBlock::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("pref::Water::RenderSpecular", TypeBool, &smRenderSpecular);
    Con::bindNativeVariable("pref::Water::DynamicReflections", TypeBool, &smDynamicReflections);
}

WaterBlock::WaterBlock() {
    setTypeMask(WaterObjectType);
    setObjBox(Box3F(Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f)));
}

bool WaterBlock::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    addToWorld();
    return true;
}

void WaterBlock::onRemove() {
    removeFromWorld();
    Parent::onRemove();
}

F32 WaterBlock::getSurfaceHeight() const {
    return getTransform()(2, 3) + getScale().z;
}

bool WaterBlock::dynamicReflectionsActive() {
    return ShaderManager::shadersEnabled() && smDynamicReflections;
}
