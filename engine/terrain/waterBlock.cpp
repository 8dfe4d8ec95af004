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
TextureHandle WaterBlock::smSubmergeTextures[2];

void WaterBlock::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("pref::Water::RenderSpecular", TypeBool, &smRenderSpecular);
    Con::bindNativeVariable("pref::Water::DynamicReflections", TypeBool, &smDynamicReflections);
}

namespace {

const EnumTable::Value LiquidTypeValues[] = {
    {0, "Water"}, {1, "OceanWater"}, {2, "RiverWater"}, {3, "StagnantWater"},
    {4, "Lava"},  {5, "HotLava"},    {6, "CrustyLava"}, {7, "Quicksand"},
};
const EnumTable LiquidTypeTable = {8, LiquidTypeValues};

} // namespace

void WaterBlock::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Fluid");
    declareField("liquidType", TypeEnum, Offset(mLiquidType, WaterBlock), 1, &LiquidTypeTable);
    declareScalarField("density", TypeF32, Offset(mDensity, WaterBlock));
    declareScalarField("viscosity", TypeF32, Offset(mViscosity, WaterBlock));
    endFieldGroup("Fluid");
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

bool WaterBlock::containsPoint(const Point3F& point) const {
    Point3F local;
    getWorldTransform().transformPointTo(point, local);
    const Point3F& scale = getScale();
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
        return false;
    }
    return getObjBox().containsPoint(Point3F(local.x / scale.x, local.y / scale.y,
                                             local.z / scale.z));
}

F32 WaterBlock::getSurfaceHeight() const {
    return getTransform()(2, 3) + getScale().z;
}

bool WaterBlock::dynamicReflectionsActive() {
    return ShaderManager::shadersEnabled() && smDynamicReflections;
}
