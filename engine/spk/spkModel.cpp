// spkModel: a client's effect shape: its start (the sequence, forced material flags, the
// collision and line-of-sight details), its animation and its ray test.
#include "spk/spkModel.h"

#include "game/gameConnection.h"
#include "game/sceneDetail.h"
#include "platform/platformString.h"
#include "sim/rayHitInfo.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cctype>
#include <cstdio>
#include <string>

// Sets up, animates and ray-tests a shape that exists on one client alone. The datablock must be
// set before onAdd, which makes the shape instance and from it starts the sequence, applies the
// material flags and collects the details that testRay later goes through. Without a loaded shape
// the model still enters the world, but it neither animates nor can be hit.
IMPLEMENT_CONOBJECT(spkModel);

namespace {

// Starting distance for the nearest-hit search; the first hit has to lie below it to count.
constexpr F32 NoHitYet = 1e8f;

// Only the name is lowered, so the mark must be given in lower case: "Collision-1" holds
// "collision-". A null name counts as empty.
bool nameHasMark(StringTableEntry name, const char* mark) {
    std::string lower = name ? name : "";
    for (char& c : lower) {
        // std::tolower is undefined for negative values, which a plain char may hold.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.find(mark) != std::string::npos;
}

bool contains(const std::vector<S32>& list, S32 value) {
    for (S32 item : list) {
        if (item == value) {
            return true;
        }
    }
    return false;
}

} // namespace

spkModel::spkModel() {
    // Never offered to other machines, yet marked as a ghost so that it counts as a client-side
    // object.
    clearNetFlags(Ghostable);
    setNetFlags(IsGhost);
}

spkModel::~spkModel() {
    // The thread is handed back here, while the instance still exists; members are destroyed only
    // after this body.
    if (mThread && mShapeInstance) {
        mShapeInstance->deleteAnimThread(mThread);
    }
}

void spkModel::registerFields() {
    Parent::registerFields();
}

bool spkModel::onNewDataBlock(GameBaseData* dataBlock) {
    auto* data = dynamic_cast<spkModelData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mModelData = data;
    // The lighting settings are copied, so a later change to the datablock shows only when it is
    // set again.
    LightingProperties& lighting = lightingProperties();
    lighting.receiveSunLight = data->receiveSunLight;
    lighting.receiveLMLighting = data->receiveLMLighting;
    lighting.useAdaptiveSelfIllumination = data->useAdaptiveSelfIllumination;
    lighting.useCustomAmbientLighting = data->useCustomAmbientLighting;
    lighting.customAmbientSelfIllumination = data->customAmbientSelfIllumination;
    lighting.customAmbientLighting = data->customAmbientLighting;
    lighting.customAmbientLightingWhenOff = data->customAmbientLightingWhenOff;
    return true;
}

bool spkModel::onAdd() {
    GameConnection* server = GameConnection::getConnectionToServer();
    // The connection and datablock are tested before the parent's onAdd, so a refusal for lack of
    // either leaves nothing to undo.
    if (!server || !mModelData || !Parent::onAdd()) {
        return false;
    }
    ResourceObject* entry = mModelData->shapeResource.getEntry();
    const TSShape* shape = mModelData->shape();
    setObjBox(shape ? shape->bounds : Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1)));
    if (entry && shape) {
        mShapeInstance.reset(new TSShapeInstance(entry, true));
        mShapeDetail.reset(new ShapeInstanceDetail(mShapeInstance.get()));
        startSequence();
        forceMaterialFlags();
        findDetails();
    }
    recomputeWorldBox();
    addToWorld();
    server->addObject(this);
    return true;
}

void spkModel::onRemove() {
    removeFromWorld();
    Parent::onRemove();
}

// The sequence starts at its offset when that lies inside it.
void spkModel::startSequence() {
    const char* name = mModelData->sequence;
    const TSShape* shape = mShapeInstance->getShape();
    // An empty or unknown name gives -1; the model then has no thread and stands still.
    const S32 sequence = name && name[0] ? shape->sequenceIndexByName(internString(name)) : -1;
    if (sequence < 0) {
        return;
    }
    mThread = mShapeInstance->newAnimThread();
    mShapeInstance->assignThreadSequence(mThread, sequence, 0.0f);
    const F32 duration = mShapeInstance->threadDuration(mThread);
    const F32 offset = mModelData->sequenceOffset;
    // The position is a share of the sequence: an offset of 0.5 seconds in 2 gives 0.25. An offset
    // outside the sequence gives 0, and a duration of 0 never reaches the division.
    const F32 position = offset > 0.0f && offset < duration ? offset / duration : 0.0f;
    mShapeInstance->setThreadRate(mThread, mRateFactor * mModelData->sequenceRate);
    mShapeInstance->setThreadPosition(mThread, position);
    mShapeInstance->setThreadPlaying(mThread, true);
    mSequenceVisibility =
        shape->sequenceAt(sequence).visMatters.anyBitSetBelow(TSIndexSet::MaxIndices);
}

void spkModel::forceMaterialFlags() {
    const U32 on = U32(mModelData->forceOnMaterialFlags);
    const U32 off = U32(mModelData->forceOffMaterialFlags);
    if (on == 0 && off == 0) {
        return;
    }
    // Must come before the list is fetched, so that the flags are changed on the instance's own
    // list.
    mShapeInstance->ownMaterialList();
    TSMaterialList* materials = mShapeInstance->materialList;
    if (!materials) {
        return;
    }
    for (U32 i = 0; i < materials->flags.size(); ++i) {
        // Off wins over on: flags 0001 with on 0110 and off 0100 become 0011.
        materials->setFlags(i, (materials->getFlags(i) | on) & ~off);
    }
}

// A collision detail brings its line-of-sight partner when the shape has one, else serves
// itself; then every line-of-sight detail not listed yet.
void spkModel::findDetails() {
    TSShape* shape = mShapeInstance->getShape();
    const S32 count = S32(shape->details.size());
    for (S32 i = 0; i < count; ++i) {
        if (!nameHasMark(shape->nameAt(shape->details[i].nameIndex), CollisionDetailMark)) {
            continue;
        }
        mCollisionDetails.push_back(i);
        char losName[32];
        // The number comes from the detail's index, not from its name: detail 2 looks for
        // "LOS-11".
        formatBuffer(losName, sizeof(losName), "LOS-%d", S32(i + LosPartnerOffset));
        const S32 nameIndex = shape->indexOfName(internString(losName));
        // A name known to the shape need not be that of a detail, hence the second lookup.
        const S32 partner = nameIndex >= 0 ? shape->indexOfDetail(nameIndex) : -1;
        mLosDetails.push_back(partner >= 0 ? partner : i);
    }
    for (S32 i = 0; i < count; ++i) {
        // Partners found above are skipped, so that no ray is tested twice against them.
        if (nameHasMark(shape->nameAt(shape->details[i].nameIndex), LosDetailMark) &&
            !contains(mLosDetails, i)) {
            mLosDetails.push_back(i);
        }
    }
    for (S32 detail : mCollisionDetails) {
        shape->detailConvexData(detail);
    }
}

void spkModel::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    if (mThread) {
        mShapeInstance->advanceThreadTime(seconds, mThread);
    }
}

void spkModel::setRateFactor(F32 factor) {
    // Kept even without a thread, as startSequence multiplies it in when the thread is made.
    mRateFactor = factor;
    if (mThread && mModelData) {
        mShapeInstance->setThreadRate(mThread, factor * mModelData->sequenceRate);
    }
}

bool spkModel::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    if (!mShapeInstance || !info) {
        return false;
    }
    const std::vector<S32>& details = mLosDetails.empty() ? mCollisionDetails : mLosDetails;
    RayHitInfo nearest;
    nearest.t = NoHitYet;
    bool hit = false;
    for (S32 detail : details) {
        mShapeInstance->applyDetailState(detail);
        // Each test starts from the caller's record, not from the previous detail's result.
        RayHitInfo candidate = *info;
        // The smallest t wins: hits at 0.7 and 0.4 leave 0.4. On a miss the caller's record is not
        // touched.
        if (mShapeInstance->rayTestDetail(start, end, &candidate, detail) &&
            candidate.t < nearest.t) {
            nearest = candidate;
            hit = true;
        }
    }
    if (hit) {
        *info = nearest;
        // Set after the copy, which would otherwise overwrite it.
        info->object = this;
    }
    return hit;
}
