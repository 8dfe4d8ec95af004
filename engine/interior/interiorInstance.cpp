// InteriorInstance: the placed building's resource, fields and alarm mode.
#include "interior/interiorInstance.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/log.h"
#include "interior/interior.h"
#include "interior/interiorRes.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

IMPLEMENT_CO_NETOBJECT(InteriorInstance);

InteriorInstance::InteriorInstance() {
    setTypeMask(StaticObjectType | InteriorObjectType | StaticRenderedObjectType |
                StaticShadowCasterObjectType);
    setNetFlags(Ghostable | ScopeAlways);
}

void InteriorInstance::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Media");
    declareScalarField("interiorFile", TypeFilename, Offset(mInteriorFile, InteriorInstance));
    endFieldGroup("Media");
    beginFieldGroup("Audio");
    declareScalarField("audioProfile", TypeAudioProfilePtr,
                       Offset(mAudioProfile, InteriorInstance));
    declareScalarField("audioEnvironment", TypeAudioEnvironmentPtr,
                       Offset(mAudioEnvironment, InteriorInstance));
    endFieldGroup("Audio");
}

bool InteriorInstance::onAdd() {
    const char* file = mInteriorFile ? mInteriorFile : "";
    Con::logInfo("Adding interior: %s", file);
    mInteriorRes.release();
    ResManager* manager = ResManager::get();
    if (manager) {
        mInteriorRes.assign(manager->acquire(file, false, true));
    }
    // A file without detail levels has nothing to place or collide with.
    if (!dynamic_cast<InteriorResource*>(mInteriorRes.getInstance()) || detailCount() == 0) {
        mInteriorRes.release();
        Con::logError("Unable to load interior: %s", file);
        NetConnection::setPacketError("Unable to load interior: %s", file);
        return false;
    }
    if (!Parent::onAdd()) {
        return false;
    }
    setObjBox(detailInterior(0)->boundingBox);
    recomputeWorldBox();
    applyRenderTransform(mObjToWorld);
    addToWorld();
    return true;
}

void InteriorInstance::onRemove() {
    removeFromWorld();
    Parent::onRemove();
    mInteriorRes.release();
}

Interior* InteriorInstance::detailInterior(U32 level) const {
    const InteriorResource* resource = dynamic_cast<InteriorResource*>(mInteriorRes.getInstance());
    return resource && level < resource->getNumDetailLevels() ? resource->getDetailLevel(level)
                                                              : nullptr;
}

U32 InteriorInstance::detailCount() const {
    const InteriorResource* resource = dynamic_cast<InteriorResource*>(mInteriorRes.getInstance());
    return resource ? resource->getNumDetailLevels() : 0;
}

bool InteriorInstance::getPointInsideScale(const Point3F& point, F32* scale) const {
    *scale = 1.0f;
    return true;
}

void InteriorInstance::setAlarmMode(bool on) {
    const Interior* level = detailInterior(0);
    if (level && level->hasAlarmState) {
        mAlarmMode = on;
    }
}

ConsoleMethod(InteriorInstance, setAlarmMode, void, 3, 3, "obj.setAlarmMode(mode)") {
    if (!object->isGhost()) {
        object->setAlarmMode(stringCompareNoCase(argv[2], "On") == 0);
    }
}
