// kvUniversalStaticLight: fields, the ghost update with the attachment, the server's tick
// and the light it submits to scene lighting and to ordinary gatherings.
#include "game/kvUniversalStaticLight.h"

#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterNode.h"
#include "lighting/kvLightingModel.h"
#include "lighting/missionLightingFilter.h"
#include "lighting/shapeLighting.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"

// Builds one LightDescription, mLight, from the datablock, the animation state and optionally a
// particle emitter's colour, and submits it whenever lights are gathered. On the server,
// packUpdate turns the named emitter node and the attached object into ghost indices. When an
// index is not available yet, tick marks the matching mask again so that a later update can carry
// it. On the client, unpackUpdate stores the emitter index and the attachment, and registerLights
// looks up the emitter when it first needs it. Zones are cached in mCachedZone until the light is
// moved.
IMPLEMENT_CO_NETOBJECT(kvUniversalStaticLight);

kvUniversalStaticLight::kvUniversalStaticLight() {
    particleEmitterName = internString("");
}

void kvUniversalStaticLight::registerFields() {
    Parent::registerFields();
    declareScalarField("ParticleColorAttenuation", TypeF32,
                       Offset(particleColorAttenuation, kvUniversalStaticLight));
    declareScalarField("ParticleEmitterName", TypeString,
                       Offset(particleEmitterName, kvUniversalStaticLight));
    // The lighting library's shape set-up takes light-group lights through this.
    setLightGroupLightFunction([](SimObject* ghost) -> LightDescription* {
        // Objects of another class and lights that do not qualify yield null. The pointer handed
        // out is to mLight as the last registerLights call left it; nothing is recomputed here.
        kvUniversalStaticLight* light = dynamic_cast<kvUniversalStaticLight*>(ghost);
        return light && light->isLightGroupLight() ? light->light() : nullptr;
    });
}

bool kvUniversalStaticLight::onNewDataBlock(GameBaseData* dataBlock) {
    // The class is checked before the parent sees the block, and mStaticData changes only after
    // the parent has accepted it, so a refused block leaves the previous one in use.
    kvUniversalStaticLightData* data = dynamic_cast<kvUniversalStaticLightData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mStaticData = data;
    return true;
}

bool kvUniversalStaticLight::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (isServerObject()) {
        markDirty(0xFFFFFFFFu);
    }
    return true;
}

void kvUniversalStaticLight::inspectPostApply() {
    Parent::inspectPostApply();
    markDirty(0xFFFFFFFFu);
}

void kvUniversalStaticLight::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    // -1 means "not looked up"; the next fillZones on a ghost finds the zone for the new position.
    mCachedZone = -1;
}

void kvUniversalStaticLight::onDeleteNotify(SimObject* object) {
    Parent::onDeleteNotify(object);
    // mEmitter is a raw pointer, so it must be dropped when its object goes. Clearing the index as
    // well makes registerLights fall back to the animated colour until an update brings another
    // index.
    if (object == mEmitter) {
        mEmitter = nullptr;
        mEmitterIndex = -1;
    }
}

namespace {

ParticleEmitterNode* namedEmitterNode(StringTableEntry name) {
    return dynamic_cast<ParticleEmitterNode*>(Sim::lookupObject(name));
}

} // namespace

void kvUniversalStaticLight::resolveEmitter(NetConnection* connection) {
    // The result is left in two members: mEmitterFound says whether the name leads to a node,
    // mEmitterIndex which ghost it is. Found with an index of -1 is the state that makes tick ask
    // again.
    mEmitterFound = false;
    if (!particleEmitterName || !particleEmitterName[0]) {
        mEmitterIndex = -1;
        return;
    }
    ParticleEmitterNode* node = namedEmitterNode(particleEmitterName);
    if (!node) {
        return;
    }
    mEmitterFound = true;
    if (!connection) {
        return;
    }
    const S32 index = connection->getGhostIndex(node);
    if (index >= 0) {
        mEmitterIndex = index;
    } else {
        // The node has no ghost on this connection yet. Making it always in scope lets a later
        // pack find an index; until then mEmitterIndex is not changed.
        node->setScopeAlways();
    }
}

ParticleEmitter* kvUniversalStaticLight::resolvedEmitter() {
    // Only success is cached. With no server connection, no ghost at the index or no emitter on
    // the node, the result is null and the next call tries again.
    if (!mEmitter) {
        NetConnection* server = NetConnection::getConnectionToServer();
        ParticleEmitterNode* node =
            server ? dynamic_cast<ParticleEmitterNode*>(server->clientGhostAt(mEmitterIndex))
                   : nullptr;
        mEmitter = node ? node->emitter() : nullptr;
        if (mEmitter) {
            // The watch brings onDeleteNotify, which clears the cached pointer.
            addDeleteWatch(mEmitter);
        }
    }
    return mEmitter;
}

bool kvUniversalStaticLight::isLightGroupLight() const {
    return mEnable && mStaticData && mStaticData->staticLight && mStaticData->lightOn;
}

// ---- Server tick -----------------------------------------------------------------------------

void kvUniversalStaticLight::tick(const MoveCommand* move) {
    Parent::tick(move);
    if (!isServerObject()) {
        return;
    }
    // A node found once but not yet ghosted is asked for again.
    if (mEmitterFound && mEmitterIndex == -1 && namedEmitterNode(particleEmitterName)) {
        markDirty(EmitterMask);
    }
    if (!mAttachPending) {
        return;
    }
    // The attachment is sent again until a pack could name the object's ghost.
    if (tickAfterObject()) {
        mAttachSent = true;
        markDirty(AttachMask);
    } else {
        mAttachPending = false;
    }
}

// ---- Ghost update ---------------------------------------------------------------------------

U32 kvUniversalStaticLight::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    // The parent's retry bits are returned unchanged: a missing emitter or attachment index is
    // retried through tick, not through the return value.
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & StateMask) != 0)) {
        stream->write(particleColorAttenuation);
    }
    if (stream->writeBool((mask & EmitterMask) != 0)) {
        resolveEmitter(connection);
        // The index is written unsigned, so -1 needs a flag of its own. Index 37 goes out as true,
        // true, then 37 in 14 bits; no index goes out as true, false. Fourteen bits hold 0 to
        // 16383.
        if (stream->writeBool(mEmitterIndex >= 0)) {
            stream->writeUnsigned(U32(mEmitterIndex), GhostIndexBits);
        }
    }
    if (stream->writeBool((mask & AttachMask) != 0)) {
        GameBase* object = tickAfterObject();
        // After the mask flag, no object is sent as false, an object without a ghost as true,
        // false, and a ghosted one as true, true and its index. The client treats the first two
        // alike, as no attachment, until a later update names the ghost.
        if (stream->writeBool(object != nullptr)) {
            const S32 index = connection ? connection->getGhostIndex(object) : -1;
            if (stream->writeBool(index >= 0)) {
                stream->writeUnsigned(U32(index), GhostIndexBits);
                mAttachPending = false;
            } else {
                object->setScopeAlways();
            }
        }
    }
    return retry;
}

void kvUniversalStaticLight::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After a failed parent part the read position means nothing, so none of the flags below may
    // be read.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        stream->read(&particleColorAttenuation);
    }
    if (stream->readBool()) {
        mEmitterIndex = stream->readBool() ? S32(stream->readUnsigned(GhostIndexBits)) : -1;
    }
    if (stream->readBool()) {
        const bool attached = stream->readBool();
        GameBase* object = nullptr;
        if (attached && stream->readBool()) {
            const S32 index = S32(stream->readUnsigned(GhostIndexBits));
            // An index that leads to no ghost, or to one that is not a GameBase, leaves object
            // null and so detaches the light.
            object = connection ? dynamic_cast<GameBase*>(connection->clientGhostAt(index))
                                : nullptr;
        }
        // Checked before the attachment is touched, so a truncated update cannot swap the followed
        // object.
        if (stream->hasError()) {
            NetConnection::setPacketErrorAt(__FILE__, __LINE__);
            return;
        }
        // A light follows one object at a time.
        GameBase* previous = mAttachedObject.getObject();
        // Watches move only when the object really changes; an update that repeats the same object
        // neither removes nor adds one.
        if (previous && previous != object) {
            removeDeleteWatch(previous);
        }
        mAttachedObject = object;
        if (object && object != previous) {
            addDeleteWatch(object);
        }
        mAttached = object != nullptr;
    }
    if (stream->hasError()) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
    }
}

// ---- Lights ---------------------------------------------------------------------------------

void kvUniversalStaticLight::fillZones() {
    // Only a ghost with a client scene graph looks up its zone; elsewhere mCachedZone stays -1.
    if (mCachedZone == -1 && isGhost() && gClientSceneGraph) {
        SceneObject* manager = nullptr;
        U32 zone = 0;
        gClientSceneGraph->locateZone(getPosition(), manager, zone);
        mCachedZone = S32(zone);
    }
    mLight.zone[0] = mCachedZone;
    mLight.zone[1] = -1;
    // The second zone is the first referenced zone that differs from the cached one. With a cached
    // zone of 3 and references 3, 7, 9 the light gets 3 and 7, and 9 is ignored. A negative
    // reference ends the list.
    for (U32 i = 0;; ++i) {
        const S32 zone = zoneOfRef(i);
        if (zone < 0) {
            break;
        }
        if (zone != mCachedZone) {
            mLight.zone[1] = zone;
            break;
        }
    }
}

void kvUniversalStaticLight::registerLights(LightManager* manager, bool lightingScene) {
    if (!mEnable || !mStaticData) {
        return;
    }
    kvUniversalStaticLightData& data = *mStaticData;
    // Scene lighting takes the light's unanimated values.
    bool* const animFlags[] = {&data.animColour, &data.animBrightness, &data.animRadius,
                               &data.animOffsets, &data.animRotation};
    // The flags belong to the datablock, which other lights may share, so they are switched off
    // only around updateAnimation and put back before any return below.
    bool saved[5] = {};
    if (lightingScene) {
        for (U32 i = 0; i < 5; ++i) {
            saved[i] = *animFlags[i];
            *animFlags[i] = false;
        }
    }
    mMountPoint = data.mountPoint;
    mLocalMountMatrix = data.mountMatrix;
    updateAnimation();
    if (lightingScene) {
        for (U32 i = 0; i < 5; ++i) {
            *animFlags[i] = saved[i];
        }
    }
    // Tested after updateAnimation, so the animation state is updated even for a light that is
    // off.
    if (!data.lightOn) {
        return;
    }
    // A static light always takes part in scene lighting, and in ordinary gatherings only with
    // effectsDTSObjects. A light that is not static takes part in ordinary gatherings only.
    const bool takesPart = data.staticLight ? lightingScene || data.effectsDTSObjects
                                            : !lightingScene;
    if (!takesPart) {
        return;
    }

    mLight.position = mLightPosition;
    mLight.color = mCurrentColour;
    mLight.ambientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    mLight.radius = mCurrentRadius;
    mLight.kvCastsShadows = data.castsShadows;
    mLight.kvDiffuseRestrictZone = data.diffuseRestrictZone;
    mLight.kvAmbientRestrictZone = data.ambientRestrictZone;
    mLight.kvLocalAmbientAmount = data.localAmbientAmount;
    mLight.kvSmoothSpotLight = data.smoothSpotLight;
    mLight.kvDoubleSidedAmbient = data.doubleSidedAmbient;
    // mLight is reused from call to call, so this is reset here and set again only if an emitter
    // supplies the colour.
    mLight.colourFromEmitter = false;
    mLight.kvUseNormals = data.useNormals;
    // A model named in the datablock wins; advancedLightingModel matters only without one. Both
    // lookups have to yield a model, because its name is read at once.
    if (data.lightingModelName && data.lightingModelName[0]) {
        mLight.kvLightingModelName = data.lightingModelName;
    } else {
        kvLightingModel* model = data.advancedLightingModel ? kvLightingModel::advancedModel()
                                                            : kvLightingModel::findByName(nullptr);
        mLight.kvLightingModelName = model->getName();
    }
    // Must come before the mission filter, which takes zone[0].
    fillZones();

    if (mEmitterIndex >= 0) {
        if (ParticleEmitter* emitter = resolvedEmitter()) {
            const ColorF mean = emitter->averageColor();
            const F32 a = particleColorAttenuation;
            // The emitter's mean colour replaces the animated one, alpha included. A mean of (0.8,
            // 0.4, 0.2, 1) with an attenuation of 0.5 gives (0.4, 0.2, 0.1, 0.5).
            mLight.color = ColorF(mean.red * a, mean.green * a, mean.blue * a, mean.alpha * a);
            mLight.colourFromEmitter = true;
        }
    }
    applyMissionLightingFilter(mLight.color, mLight.ambientColor, mLight.zone[0]);
    // Tested after the emitter and the filter, since either can turn the colour black. Alpha and
    // the ambient colour do not count.
    if (mLight.color.red == 0.0f && mLight.color.green == 0.0f && mLight.color.blue == 0.0f) {
        return;
    }
    if (data.spotLight) {
        mLight.type = data.staticLight ? LightDescription::KVStaticSpot : LightDescription::Spot;
        Point3F origin(0.0f, 0.0f, 0.0f);
        Point3F up(0.0f, 0.0f, 1.0f);
        getTransform().transformPointInPlace(origin);
        getTransform().transformPointInPlace(up);
        // Subtracting two transformed points cancels the translation and leaves the object's
        // negative z axis. Unrotated at (10, 0, 5), origin is (10, 0, 5), up is (10, 0, 6) and the
        // direction is (0, 0, -1).
        mLight.direction = origin - up;
        mLight.kvSpotAngle = data.spotAngle;
    } else {
        mLight.type = data.staticLight ? LightDescription::KVStaticPoint : LightDescription::Point;
    }
    manager->submitLight(&mLight);
}
