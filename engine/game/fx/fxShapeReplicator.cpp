// fxShapeReplicator: its fields, life in and out of the editors' scene, the ghost update, the
// placing of its copies, the rings and the script interface.
#include "game/fx/fxShapeReplicator.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "dgl/viewGL.h"
#include "game/fx/fxReplicatorPlacement.h"
#include "lighting/shapeLighting.h"
#include "math/mQuat.h"
#include "math/mScalar.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <algorithm>
#include <cmath>

// Scatters copies of one shape over ground found by ray casts, separately on the server and on
// each client ghost. The fields go out through packUpdate and come back in unpackUpdate, which
// replants only once mPlantOnUpdate is set, by onAdd in an open editor or by
// StartClientReplication. Planting goes through replaceShapes, which clears the old copies and
// lets placeShapes start the random generator again from the seed. Both sides must therefore draw
// the same numbers in the same order to end up with the same layout. Scene membership is tracked
// apart from this in mInScene and follows the editor.
IMPLEMENT_CONOBJECT(fxShapeReplicatedStatic);
IMPLEMENT_CO_NETOBJECT(fxShapeReplicator);

namespace {

constexpr const char* ReplicatorSetName = "fxReplicatorSet";
constexpr U32 RingStepDegrees = 20;

// Looked up by name at each use, so no pointer to the set is kept that could outlive it. Null when
// no such object exists or when it is not a SimSet.
SimSet* replicatorSet() {
    return dynamic_cast<SimSet*>(Sim::lookupObject(ReplicatorSetName));
}

// Gives a copy the replicator's own lighting. A setting added to the lighting properties has to be
// added here too, or the copies keep its default.
void copyLightingSettings(const LightingProperties& from, LightingProperties& to) {
    to.receiveLMLighting = from.receiveLMLighting;
    to.receiveSunLight = from.receiveSunLight;
    to.useAdaptiveSelfIllumination = from.useAdaptiveSelfIllumination;
    to.useCustomAmbientLighting = from.useCustomAmbientLighting;
    to.customAmbientSelfIllumination = from.customAmbientSelfIllumination;
    to.disableDynamicShadows = from.disableDynamicShadows;
    to.disableDynamicShadowMove = from.disableDynamicShadowMove;
    to.disableDynamicShadowAnimate = from.disableDynamicShadowAnimate;
    to.customAmbientLighting = from.customAmbientLighting;
    to.customAmbientLightingWhenOff = from.customAmbientLightingWhenOff;
    to.lightGroupName = from.lightGroupName;
}

} // namespace

fxShapeReplicator::fxShapeReplicator() {
    addTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
    setNetFlags(Ghostable | ScopeAlways);
    // fxShapeState gives shapeFile no default, so it must be set here, before placeShapes or
    // packUpdate test the pointer.
    shapeFile = internString("", true);
}

fxShapeReplicator::~fxShapeReplicator() {
    // After onRemove the list is already empty and this does nothing; it matters for an object
    // destroyed with copies still listed.
    removeShapes();
}

void fxShapeReplicator::registerFields() {
    Parent::registerFields();
    typedef fxShapeReplicator S;
    beginFieldGroup("Debugging");
    declareScalarField("HideReplications", TypeBool, Offset(hideReplications, S));
    declareScalarField("ShowPlacementArea", TypeBool, Offset(showPlacementArea, S));
    declareScalarField("PlacementAreaHeight", TypeS32, Offset(placementAreaHeight, S));
    declareScalarField("PlacementColour", TypeColorF, Offset(placementColour, S));
    endFieldGroup("Debugging");
    beginFieldGroup("Media");
    declareScalarField("ShapeFile", TypeFilename, Offset(shapeFile, S));
    endFieldGroup("Media");
    beginFieldGroup("Replications");
    declareScalarField("Seed", TypeS32, Offset(seed, S));
    declareScalarField("ShapeCount", TypeS32, Offset(shapeCount, S));
    declareScalarField("ShapeRetries", TypeS32, Offset(shapeRetries, S));
    endFieldGroup("Replications");
    beginFieldGroup("Placement Radius");
    declareScalarField("InnerRadiusX", TypeS32, Offset(innerRadiusX, S));
    declareScalarField("InnerRadiusY", TypeS32, Offset(innerRadiusY, S));
    declareScalarField("OuterRadiusX", TypeS32, Offset(outerRadiusX, S));
    declareScalarField("OuterRadiusY", TypeS32, Offset(outerRadiusY, S));
    endFieldGroup("Placement Radius");
    beginFieldGroup("Restraints");
    declareScalarField("AllowOnTerrain", TypeBool, Offset(allowOnTerrain, S));
    declareScalarField("AllowOnInteriors", TypeBool, Offset(allowOnInteriors, S));
    declareScalarField("AllowOnStatics", TypeBool, Offset(allowOnStatics, S));
    declareScalarField("AllowOnWater", TypeBool, Offset(allowOnWater, S));
    declareScalarField("AllowWaterSurface", TypeBool, Offset(allowWaterSurface, S));
    declareScalarField("AlignToTerrain", TypeBool, Offset(alignToTerrain, S));
    declareScalarField("Interactions", TypeBool, Offset(interactions, S));
    declareScalarField("AllowedTerrainSlope", TypeS32, Offset(allowedTerrainSlope, S));
    declareScalarField("TerrainAlignment", TypePoint3F, Offset(terrainAlignment, S));
    endFieldGroup("Restraints");
    beginFieldGroup("Object Transforms");
    declareScalarField("FixShapeAspect", TypeBool, Offset(fixShapeAspect, S));
    declareScalarField("ShapeScaleMin", TypePoint3F, Offset(shapeScaleMin, S));
    declareScalarField("ShapeScaleMax", TypePoint3F, Offset(shapeScaleMax, S));
    declareScalarField("ShapeRotateMin", TypePoint3F, Offset(shapeRotateMin, S));
    declareScalarField("ShapeRotateMax", TypePoint3F, Offset(shapeRotateMax, S));
    declareScalarField("OffsetZ", TypeS32, Offset(offsetZ, S));
    endFieldGroup("Object Transforms");
    declareShapeLightingFields();
}

// ---- Life -------------------------------------------------------------------------------

bool fxShapeReplicator::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The scripts make the set before any replicator; without it the object still works.
    if (SimSet* set = replicatorSet()) {
        set->addObject(this);
    }
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    recomputeWorldBox();
    // The replicator enters the scene here only if the editor is already open; otherwise
    // onEditorEnable does it later. A ghost added while the editor is open also gets
    // mPlantOnUpdate, so a later replication block plants its copies without a call to
    // StartClientReplication.
    if (isEditorActive()) {
        applyRenderTransform(getTransform());
        addToWorld();
        mInScene = true;
        if (isGhost()) {
            mPlantOnUpdate = true;
        }
    }
    // The server plants straight away from its own fields. A ghost does not plant here: its copies
    // come from unpackUpdate or startClientReplication.
    if (isServerObject()) {
        replaceShapes();
    }
    return true;
}

void fxShapeReplicator::onRemove() {
    if (SimSet* set = replicatorSet()) {
        set->dropObject(this);
    }
    // The object may never have entered the scene, since that depends on the editor, so the flag
    // decides whether there is anything to leave. The copies go before the parent's removal, while
    // the replicator is still whole.
    if (mInScene) {
        removeFromWorld();
        mInScene = false;
    }
    removeShapes();
    Parent::onRemove();
}

void fxShapeReplicator::onEditorEnable() {
    // onAdd may have put the object into the scene already; the flag keeps it from being added
    // twice.
    if (!mInScene) {
        applyRenderTransform(getTransform());
        addToWorld();
        mInScene = true;
    }
}

void fxShapeReplicator::onEditorDisable() {
    if (mInScene) {
        removeFromWorld();
        mInScene = false;
    }
}

// Applies an edit made in the inspector. The local copies are replaced at once, and the two mask
// bits send the lighting block and all replicated fields, upon which ghosts that have
// mPlantOnUpdate set replant as well.
void fxShapeReplicator::inspectPostApply() {
    Parent::inspectPostApply();
    replaceShapes();
    markDirty(LightingMask | ReplicationMask);
}

void fxShapeReplicator::setAmOn(bool on) {
    mAmOn = on;
    if (isServerObject()) {
        // With every bit set the replication block goes out too, so ghosts that plant on update
        // rebuild their copies even though only the on flag changed. On a ghost the value stays
        // local until the next update overwrites it.
        markDirty(0xFFFFFFFFu);
    }
}

// ---- Placing ----------------------------------------------------------------------------

fxShapeReplicatedStatic* fxShapeReplicator::makeCopy() {
    auto* copy = new fxShapeReplicatedStatic;
    copyLightingSettings(lightingProperties(), copy->lightingProperties());
    copy->assignFieldByName("shapeName", shapeFile);
    if (isServerObject()) {
        // A server copy must not be ghosted, as clients plant their own; sending it would show the
        // shape twice. On a client the copy is marked as a ghost so that it counts as a
        // client-side object.
        copy->clearNetFlags(Ghostable);
    } else {
        copy->setNetFlags(IsGhost);
    }
    if (!copy->addToSim()) {
        // Registration failed, so plain delete is used here; copies that did register are removed
        // with deleteSelf.
        delete copy;
        return nullptr;
    }
    return copy;
}

// Adds copies to mShapes without clearing it, so the old ones must be removed first, as
// replaceShapes does. Hidden replications or a missing shape name place nothing and log nothing.
void fxShapeReplicator::placeShapes() {
    if (hideReplications || !shapeFile || !shapeFile[0]) {
        return;
    }
    const char* name = getObjectName() ? getObjectName() : "";
    if (!allowOnTerrain && !allowOnInteriors && !allowOnStatics && !allowOnWater) {
        Con::logWarning("[%s] - Could not place object, All alloweds are off!", name);
        return;
    }
    // Seeding on each run makes the layout repeatable. Every attempt takes three numbers, and a
    // placed copy takes more for its rotation and scale, so an extra failed attempt on one side
    // shifts all the copies that follow it. Adding, removing or reordering a draw changes the
    // layout of every existing seed.
    mRandom.setSeed(seed);
    // A count from a packet may be huge: the array grows as copies are placed past this.
    mShapes.reserve(std::min<U32>(shapeCount, 4096));
    // Each side tests against its own world, so server and client agree only where their ground
    // agrees.
    Container& container = isGhost() ? Container::clientContainer() : Container::serverContainer();
    const ReplicatorGroundRules rules = {allowOnTerrain, allowOnInteriors,  allowOnStatics,
                                         allowOnWater,   allowWaterSurface, allowedTerrainSlope};
    // Linear between a and b, in either order: from 5 to 2 with a draw of 0.5 gives 3.5. Equal
    // limits give that value but still use up a draw.
    auto range = [this](F32 a, F32 b) { return a + mRandom.nextUnitFloat() * (b - a); };
    for (U32 n = 0; n < shapeCount; ++n) {
        fxShapeReplicatedStatic* copy = makeCopy();
        if (!copy) {
            Con::logWarning("[%s] - Could not load shape file '%s'!", name, shapeFile);
            // All copies use the same file, so one failure ends the whole run and takes back the
            // copies already placed.
            removeShapes();
            return;
        }
        // A retry count of 0 still gives the copy one attempt.
        U32 attemptsLeft = shapeRetries > 0 ? shapeRetries : 1;
        RayHitInfo hit;
        bool found = false;
        while (!found && attemptsLeft > 0) {
            // The two radii are drawn independently, then bent around by the angle. With inner
            // radii 0 and outer radii 100, draws of 0.25, 0.5 and 0.25 give rx 25, ry 50 and 90
            // degrees, so the point is about (0, 50) before the transform.
            const F32 rx = range(F32(innerRadiusX), F32(outerRadiusX));
            const F32 ry = range(F32(innerRadiusY), F32(outerRadiusY));
            const F32 angle = mRandom.nextUnitFloat() * Math::TwoPi;
            Point3F p(rx * std::cos(angle), ry * std::sin(angle), 0.0f);
            // Moves the point from the replicator's space into the world. Only the resulting x and
            // y matter, because the ground test searches the whole column.
            getRenderTransform().transformPointInPlace(p);
            // Cleared so that nothing from a refused attempt carries over into the next one.
            hit = RayHitInfo();
            found = findReplicatorGround(container, p, rules, hit);
            if (!found) {
                --attemptsLeft;
            }
        }
        if (!found) {
            Con::logWarning("[%s] - Could not find satisfactory position for shape '%s' on %s!",
                            name, shapeFile, isGhost() ? "Client" : "Server");
            // A copy without a spot is dropped and the loop goes on, so placedCount can end below
            // shapeCount.
            copy->deleteSelf();
            continue;
        }
        // The offset is applied along the world's z axis, not along the ground's normal, and
        // whatever the copy's rotation.
        const Point3F position = hit.point + Point3F(0.0f, 0.0f, F32(offsetZ));
        Point3F angles;
        if (alignToTerrain) {
            angles = Point3F(hit.normal.x * terrainAlignment.x, hit.normal.y * terrainAlignment.y,
                             hit.normal.z * terrainAlignment.z);
        } else {
            // The order z, y, x is part of what a seed means. The aligned branch above takes no
            // random numbers, so switching AlignToTerrain also moves the copies after the first.
            angles.z = range(shapeRotateMin.z, shapeRotateMax.z) * Math::DegreesToRadians;
            angles.y = range(shapeRotateMin.y, shapeRotateMax.y) * Math::DegreesToRadians;
            angles.x = range(shapeRotateMin.x, shapeRotateMax.x) * Math::DegreesToRadians;
        }
        Quat4F rotation;
        rotation.setFromEuler(angles);
        Matrix44F transform;
        rotation.toMatrix(transform);
        // Column 3 is the translation, so it is filled in once the rotation has been written to
        // the matrix.
        transform.setColumn(3, position);
        copy->setTransform(transform);
        Point3F scale;
        scale.x = range(shapeScaleMin.x, shapeScaleMax.x);
        // A fixed aspect takes one draw instead of three: limits of 1 and 3 with a draw of 0.5
        // scale all axes by 2. The y and z limits are then ignored.
        if (fixShapeAspect) {
            scale.y = scale.z = scale.x;
        } else {
            scale.y = range(shapeScaleMin.y, shapeScaleMax.y);
            scale.z = range(shapeScaleMin.z, shapeScaleMax.z);
        }
        copy->setScale(scale);
        // Locked only after the transform and scale are set; removeShapes takes the lock off again
        // before deleting.
        copy->setLocked(true);
        mShapes.push_back(copy);
    }
}

// Unlocks and deletes each listed copy. mShapes holds plain pointers, so it is emptied in the same
// call to leave none dangling, and a second call finds nothing to do.
void fxShapeReplicator::removeShapes() {
    for (fxShapeReplicatedStatic* copy : mShapes) {
        copy->setLocked(false);
        copy->deleteSelf();
    }
    mShapes.clear();
}

void fxShapeReplicator::replaceShapes() {
    removeShapes();
    // A ghost always plants, for show. The server plants only when Interactions is set, so turning
    // that off and applying the edit leaves the server with no copies.
    if (isGhost() || interactions) {
        placeShapes();
    }
}

void fxShapeReplicator::startClientReplication() {
    // The flag stays set, so each later replication block replants too, not just this call.
    mPlantOnUpdate = true;
    replaceShapes();
}

// ---- Network ----------------------------------------------------------------------------

U32 fxShapeReplicator::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    // The order of writes here is the wire format: unpackUpdate has to read the same values in the
    // same order and widths, or everything after the first difference is misread.
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    packShapeLighting(LightingMask, this, connection, mask, stream);
    if (stream->writeBool((mask & ReplicationMask) != 0)) {
        stream->writeTransformQuat(getTransform());
        // Sent as its unsigned bit pattern and cast back on reading, so negative seeds survive.
        stream->write(U32(seed));
        stream->write(shapeCount);
        stream->write(shapeRetries);
        stream->writeSizedString(shapeFile ? shapeFile : "", MaxFileLength);
        for (U32 radius : {innerRadiusX, innerRadiusY, outerRadiusX, outerRadiusY}) {
            stream->write(radius);
        }
        for (const Point3F& v : {shapeScaleMin, shapeScaleMax, shapeRotateMin, shapeRotateMax}) {
            stream->writePoint3F(v);
        }
        stream->writeSignMagnitude(offsetZ, 32);
        for (bool flag :
             {allowOnTerrain, allowOnInteriors, allowOnStatics, allowOnWater, allowWaterSurface}) {
            stream->writeBool(flag);
        }
        stream->writeSignMagnitude(allowedTerrainSlope, 32);
        stream->writeBool(alignToTerrain);
        stream->writePoint3F(terrainAlignment);
        for (bool flag : {hideReplications, interactions, showPlacementArea}) {
            stream->writeBool(flag);
        }
        stream->write(placementAreaHeight);
        stream->writeColorF(placementColour);
        stream->writeBool(fixShapeAspect);
    }
    stream->writeBool(mAmOn);
    return remaining;
}

void fxShapeReplicator::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    unpackShapeLighting(this, connection, stream);
    const bool replication = stream->readBool();
    // Starts from the current fields and takes the incoming ones, so the live object keeps its own
    // replicated fields until the whole update has been read.
    fxShapeState in = *this;
    Matrix44F transform;
    char file[Stream::SizedStringBufferSize] = {};
    if (replication) {
        stream->readTransformQuat(transform);
        U32 word = 0;
        stream->read(&word);
        in.seed = S32(word);
        stream->read(&in.shapeCount);
        stream->read(&in.shapeRetries);
        stream->readSizedString(file);
        for (U32* radius :
             {&in.innerRadiusX, &in.innerRadiusY, &in.outerRadiusX, &in.outerRadiusY}) {
            stream->read(radius);
        }
        for (Point3F* v :
             {&in.shapeScaleMin, &in.shapeScaleMax, &in.shapeRotateMin, &in.shapeRotateMax}) {
            stream->read(&v->x);
            stream->read(&v->y);
            stream->read(&v->z);
        }
        in.offsetZ = stream->readSignMagnitude(32);
        for (bool* flag : {&in.allowOnTerrain, &in.allowOnInteriors, &in.allowOnStatics,
                           &in.allowOnWater, &in.allowWaterSurface}) {
            *flag = stream->readBool();
        }
        in.allowedTerrainSlope = stream->readSignMagnitude(32);
        in.alignToTerrain = stream->readBool();
        stream->readPoint3F(&in.terrainAlignment);
        for (bool* flag : {&in.hideReplications, &in.interactions, &in.showPlacementArea}) {
            *flag = stream->readBool();
        }
        stream->read(&in.placementAreaHeight);
        stream->readColorF(&in.placementColour);
        in.fixShapeAspect = stream->readBool();
    }
    const bool on = stream->readBool();
    // Checked after the last read and before any of these values is stored: a short packet leaves
    // the on flag, the fields, the transform and the copies as they were.
    if (stream->hasError()) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    mAmOn = on;
    if (!replication) {
        return;
    }
    static_cast<fxShapeState&>(*this) = in;
    // Must follow the assignment above. The name was read into a local buffer, so in.shapeFile
    // still holds the old entry and would overwrite the new one. Interning gives the name storage
    // that outlasts the buffer.
    shapeFile = internString(file, true);
    // Set before replanting, since the copies are placed relative to the replicator.
    setTransform(transform);
    if (mPlantOnUpdate) {
        replaceShapes();
    }
}

// ---- Drawing ----------------------------------------------------------------------------

bool fxShapeReplicator::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // The same state key means this pass has already dealt with the object, so at most one image
    // is queued for it.
    if (mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        auto* image = new SceneRenderImage;
        image->obj = this;
        image->sortType = SceneRenderImage::Normal;
        pass->queueImage(image);
    }
    return false;
}

void fxShapeReplicator::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

void fxShapeReplicator::renderObject(SceneRenderPass* pass) {
    if (!showPlacementArea) {
        return;
    }
    // The two pushes are paired with the two pops below. The inner pop has to come before the
    // switch back to the projection matrix, or it would take from the wrong stack. The function
    // leaves with the model-view matrix selected and blending off.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getTransform());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const U32 inner[2] = {innerRadiusX, innerRadiusY};
    const U32 outer[2] = {outerRadiusX, outerRadiusY};
    drawReplicatorRings(inner, outer, placementAreaHeight, placementColour, mRingRotation);
    glDisable(GL_BLEND);
    glPopMatrix();
    // Turns the rings 20 degrees per draw, so their speed follows the frame rate; 340 wraps to 0,
    // and a full turn takes 18 draws.
    mRingRotation = (mRingRotation + RingStepDegrees) % 360;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// ---- Script -----------------------------------------------------------------------------

ConsoleMethod(fxShapeReplicator, getAmOn, bool, 2, 2, "()") {
    (void)argc;
    (void)argv;
    return object->getAmOn();
}

ConsoleMethod(fxShapeReplicator, setAmOn, void, 3, 3, "(bool on)") {
    (void)argc;
    // argv[2] is the first script argument; the two entries before it are the method name and the
    // object.
    object->setAmOn(stringToBool(argv[2]));
}

ConsoleFunction(StartClientReplication, void, 1, 1, "()") {
    (void)argc;
    (void)argv;
    SimSet* set = replicatorSet();
    if (!set) {
        return;
    }
    for (SimSetTreeIterator it(set); it.current(); it.advance()) {
        auto* replicator = dynamic_cast<fxShapeReplicator*>(it.current());
        // onAdd puts server objects and ghosts alike into the set, so when both run in one process
        // the server's replicators must be passed over here. Members of other classes fail the
        // cast and are skipped.
        if (replicator && replicator->isGhost()) {
            replicator->startClientReplication();
        }
    }
    Con::logInfo("Client Replication Startup has Happened!");
}
