// VrnClientModel and its datablock: fields and stream, the client's preload, adding to the
// client's world and connection, the looping sequence, drawing and ray casts.
#include "game/vrnClientModel.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/placedShapeDraw.h"
#include "game/sceneDetail.h"
#include "game/tickList.h"
#include "platform/platformString.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// A shape that exists on the client alone: the datablock is sent from the server, but each object
// is created locally and joins the world only while there is a connection to the server. The
// client's preload loads the shape, onAdd builds an instance with its detail record and optional
// looping thread, and advanceFrame moves that thread on. Drawing and ray casts are handed to
// PlacedShapeDraw with this state, which onRemove takes down again.
IMPLEMENT_CO_DATABLOCK(VrnClientModelData);
IMPLEMENT_DATABLOCK_PTR_TYPE(VrnClientModelData);
IMPLEMENT_CONOBJECT(VrnClientModel);

// ---- VrnClientModelData ------------------------------------------------------------------

namespace {

typedef VrnClientModelData Model;
typedef DataBlockField::Wire W;

const DataBlockField ClientModelFields[] = {
    dataBlockField("shapeFile", TypeFilename, Offset(shapeFile, Model)).sent(W::TextAnyCase, 1),
    dataBlockField("sequence", TypeFilename, Offset(sequence, Model)).sent(W::TextAnyCase, 2),
    dataBlockField("sequenceRate", TypeF32, Offset(sequenceRate, Model)).sent(W::F32, 3),
    dataBlockField("dynamicType", TypeS32, Offset(dynamicType, Model)).sent(W::S32, 4),
    // Clients take the datablock's name as their copy's.
    dataBlockObjectName<Model>(5),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList ClientModelFieldList = {
    ClientModelFields, sizeof(ClientModelFields) / sizeof(ClientModelFields[0]), nullptr};

} // namespace

void VrnClientModelData::registerFields() {
    Parent::registerFields();
    declareFieldList(ClientModelFieldList);
}

// The order of base class first, then the list, is repeated in unpackFromStream and has to stay
// the same in both.
void VrnClientModelData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(ClientModelFieldList, this, stream);
}

void VrnClientModelData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(ClientModelFieldList, this, stream);
}

// Null on a server, where preload does not load the shape, and on a client until preload has
// succeeded; callers have to test it.
TSShape* VrnClientModelData::shape() const {
    return static_cast<TSShape*>(mShape.getInstance());
}

bool VrnClientModelData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // The server needs just the names to send. A client with no shape name also succeeds, and a
    // shape already held is not loaded or searched again.
    if (server || !shapeFile || !shapeFile[0] || shape()) {
        return true;
    }
    mShape.assign(ResManager::get() ? ResManager::get()->acquire(shapeFile, false, true) : nullptr);
    // A shape that is named but cannot be loaded fails the preload, and the text tells the user
    // which file it was.
    if (!shape()) {
        formatBuffer(errorText, errorTextSize,
                     "VrnClientModelData::load: Couldn't load shape \"%s\"", shapeFile);
        return false;
    }
    shape()->findCollisionDetails(shapeFile);
    // Made and dropped at once: that loads the shape's textures.
    TSShapeInstance textures(mShape.getEntry(), true);
    return true;
}

// ---- VrnClientModel ----------------------------------------------------------------------

VrnClientModel::VrnClientModel() {
    // The object is never to be sent to anyone, so it is not ghostable, yet it carries the ghost
    // flag so that code which asks treats it as a client-side object.
    clearNetFlags(Ghostable);
    setNetFlags(IsGhost);
}

VrnClientModel::~VrnClientModel() = default;

void VrnClientModel::registerFields() {
    Parent::registerFields();
    declareScalarField("fullBright", TypeS32, Offset(mFullBright, VrnClientModel));
}

// mModelData is set only when the type fits and the parent accepts the datablock, so a refused one
// leaves the previous pointer in place.
bool VrnClientModel::onNewDataBlock(GameBaseData* dataBlock) {
    VrnClientModelData* data = dynamic_cast<VrnClientModelData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mModelData = data;
    return true;
}

bool VrnClientModel::onAdd() {
    GameConnection* server = GameConnection::getConnectionToServer();
    // The parent's onAdd is tried last, so a missing connection or datablock refuses the object
    // before anything has been registered that would need undoing.
    if (!server || !mModelData || !Parent::onAdd()) {
        return false;
    }
    // The mask lets the datablock choose among the permitted type bits only; other bits in
    // dynamicType are ignored.
    addTypeMask(U32(mModelData->dynamicType) & VrnClientModelData::DynamicTypeBits);
    TSShape* shape = mModelData->shape();
    // Without a shape the object still gets a box two units wide, so it has an extent in the world
    // although it draws nothing.
    setObjBox(shape ? shape->bounds : Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1)));
    if (shape) {
        mShapeInstance.reset(new TSShapeInstance(mModelData->shapeResource(), true));
        // The detail record is built on a raw pointer to the instance, so the instance has to
        // outlive it.
        mShapeDetail.reset(new ShapeInstanceDetail(mShapeInstance.get()));
        const S32 sequence = shape->sequenceIndexByName(mModelData->sequence);
        // A name that the shape does not have gives a negative index, and the model then simply
        // stands still with no thread.
        if (sequence >= 0) {
            mThread = mShapeInstance->newAnimThread();
            if (mThread) {
                mShapeInstance->assignThreadSequence(mThread, sequence, 0.0f);
                // The two rates multiply: a sequenceRate of 2 with a multiplier of 0.5 plays at
                // normal speed.
                mShapeInstance->setThreadRate(mThread, mModelData->sequenceRate * mRateMultiplier);
            }
        }
    }
    // The world box depends on the object box set above, and both it and the render transform have
    // to be ready before the object enters the world.
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    addToWorld();
    // First in the client's tick list.
    tickListUnlink();
    TickList& ticks = TickList::client();
    // The object was unlinked just before, so the first entry found here cannot be the object
    // itself. An empty list has nothing to insert before, hence the append.
    if (GameBase* first = ticks.first()) {
        tickListInsertBefore(first);
    } else {
        ticks.append(this);
    }
    server->addObject(this);
    return true;
}

// Taken down in the reverse order of onAdd: out of the world first, then the detail record before
// the instance it points to. The thread came from that instance, so its pointer is cleared and not
// used again.
void VrnClientModel::onRemove() {
    removeFromWorld();
    mShapeDetail.reset();
    mShapeInstance.reset();
    mThread = nullptr;
    Parent::onRemove();
}

void VrnClientModel::advanceFrame(F32 seconds) {
    if (mShapeInstance && mThread) {
        mShapeInstance->advanceThreadTime(seconds, mThread);
    }
}

// Without a shape a ray passes through, even though onAdd gave the object a box.
bool VrnClientModel::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    TSShape* shape = mModelData ? mModelData->shape() : nullptr;
    if (!shape) {
        return false;
    }
    return PlacedShapeDraw::rayTestDetails(this, mShapeInstance.get(), shape->losDetails,
                                           TSShape::CollisionDetailCount, start, end, info);
}

bool VrnClientModel::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // The same pass may reach the object more than once, and the remembered pass and key keep its
    // images from being queued twice. They are stored before the visibility test, so a hidden
    // object is not tested again either.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    // A detail record exists only after onAdd has found a datablock, which is why mModelData is
    // used without a test of its own.
    if (mShapeDetail && pass->isObjectVisible(this)) {
        PlacedShapeDraw::queueImages(this, *mShapeDetail, pass, mModelData->getId());
    }
    return false;
}

void VrnClientModel::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    if (mShapeDetail) {
        PlacedShapeDraw::drawImage(this, *mShapeDetail, pass, image);
    }
}

// The parent samples in either case, but a nonzero fullBright then replaces its colour with white
// and reports success even where the parent found no light.
bool VrnClientModel::sampleSceneLighting(ColorF& out) {
    const bool found = Parent::sampleSceneLighting(out);
    if (getFullBright() == 0) {
        return found;
    }
    out = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    return true;
}
