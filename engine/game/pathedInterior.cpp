// PathedInterior: fields, registration, the path binding, the two setters, the tick, the
// polygon query, drawing, and the script methods.
#include "game/pathedInterior.h"

#include "collision/abstractPolyList.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/viewGL.h"
#include "game/pathManager.h"
#include "game/simPath.h"
#include "interior/interior.h"
#include "interior/interiorRes.h"
#include "interior/interiorSafePath.h"
#include "math/mathTypes.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/objectTypes.h"

#include <algorithm>
#include <cstdlib>

// Places one sub-object of an interior resource in the scene and moves a time position along a
// path. onAdd loads the resource, checks the index and sets the placement; after that the setters
// choose where the position stands or goes, and tick moves it on the server. The setters mark what
// changed for the ghosts, while tick marks nothing. Until a path is bound, its total time counts
// as 0 and the object is not drawn.
IMPLEMENT_CO_DATABLOCK(PathedInteriorData);
IMPLEMENT_CO_NETOBJECT(PathedInterior);

PathedInterior::PathedInterior() : mBaseTransform(false), mBaseScale(0.0f, 0.0f, 0.0f) {
    setTypeMask(InteriorObjectType);
    setNetFlags(Ghostable);
}

PathedInterior::~PathedInterior() = default;

void PathedInterior::registerFields() {
    Parent::registerFields();
    declareScalarField("interiorResource", TypeString, Offset(mInteriorResource, PathedInterior));
    declareScalarField("interiorIndex", TypeS32, Offset(mInteriorIndex, PathedInterior));
    declareScalarField("basePosition", TypeMatrixPosition, Offset(mBaseTransform, PathedInterior));
    declareScalarField("baseRotation", TypeMatrixRotation, Offset(mBaseTransform, PathedInterior));
    declareScalarField("baseScale", TypePoint3F, Offset(mBaseScale, PathedInterior));
}

bool PathedInterior::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    const char* file = mInteriorResource ? mInteriorResource : "";
    // An earlier resource is let go first, so a refused file name cannot leave the old one in use.
    mInteriorRes.release();
    ResManager* manager = ResManager::get();
    if (manager && isSafeRelativePath(file)) {
        mInteriorRes.assign(manager->acquire(file, false, true));
    }
    auto* resource = dynamic_cast<InteriorResource*>(mInteriorRes.getInstance());
    if (!resource || mInteriorIndex < 0 || U32(mInteriorIndex) >= resource->getNumSubObjects()) {
        // The creator words the failure; the tick list and scene object part are undone.
        mInteriorRes.release();
        Parent::onRemove();
        return false;
    }
    // Borrowed from the resource and usable only while mInteriorRes holds it, so onRemove clears
    // this pointer before it releases the handle.
    mInterior = resource->getSubObject(U32(mInteriorIndex));
    setObjBox(mInterior->boundingBox);
    recomputeWorldBox();
    setScale(mBaseScale);
    setTransform(mBaseTransform);
    if (isGhost()) {
        mInterior->prepForRendering(mInteriorRes.getEntry()->path);
        // resolvePath returns at once on a ghost, so the base offset is taken from the base
        // transform here.
        mBaseTransform.getColumn(3, mBaseOffset);
        applyBaseOffset();
    }
    addToWorld();
    return true;
}

void PathedInterior::onRemove() {
    removeFromWorld();
    Parent::onRemove();
    mInterior = nullptr;
    mInteriorRes.release();
}

bool PathedInterior::onNewDataBlock(GameBaseData* dataBlock) {
    mPathedData = dynamic_cast<PathedInteriorData*>(dataBlock);
    return Parent::onNewDataBlock(dataBlock);
}

void PathedInterior::applyBaseOffset() {
    Matrix44F placed = getTransform();
    placed.setColumn(3, mBaseOffset);
    setTransform(placed);
}

// ---- Path ---------------------------------------------------------------------------------

void PathedInterior::resolvePath() {
    // A ghost gets its path id in the initial block. An unbound server object searches again on
    // each call; once bound, it keeps its path.
    if (isGhost() || mPathId != NoPath) {
        return;
    }
    if (SimGroup* group = getGroup()) {
        for (SimObject* member : *group) {
            if (const Path* path = dynamic_cast<Path*>(member)) {
                mPathId = path->getPathId();
                break;
            }
        }
    }
    // Reached also when no Path was found, so an offset given to setBaseOffset is replaced while
    // the object is unbound.
    mBaseTransform.getColumn(3, mBaseOffset);
}

U32 PathedInterior::pathTotalTime() const {
    const PathManager* manager = PathManager::managerFor(isServerObject());
    return manager && mPathId != NoPath ? manager->pathTotalTime(U32(mPathId)) : 0;
}

U32 PathedInterior::pathTimeBits() const {
    return PathManager::timeBitsFor(pathTotalTime());
}

void PathedInterior::setPathPosition(S32 ms) {
    resolvePath();
    const U32 total = pathTotalTime();
    // Negative values are caught before the conversion, since U32(-20) is 4294967276 and would
    // clamp to the end. With total 5000, -20 gives 0 and 7000 gives 5000.
    U32 position = ms < 0 ? 0 : U32(ms);
    position = std::min(position, total);
    // An equal target makes tick return early, so this call also stops a run.
    mTargetPosition = S32(position);
    mPathPosition = F64(position);
    markDirty(TargetMask | PositionMask);
}

void PathedInterior::setTargetPosition(S32 ms) {
    resolvePath();
    const S32 total = S32(std::min(pathTotalTime(), U32(0x7FFFFFFF)));
    // The targets -1 and -2 pass both lines unchanged; with total 5000, -3 gives 0 and 9000 gives
    // 5000.
    S32 target = ms < RunBackward ? 0 : ms;
    target = std::min(target, total);
    if (target == mTargetPosition) {
        return;
    }
    mTargetPosition = target;
    markDirty(TargetMask);
}

// Without a bound path, or on a path of no length, there is nothing to run along: the
// position stays where it is (0 on an empty path).
void PathedInterior::tick(const MoveCommand* move) {
    Parent::tick(move);
    // Position and steps are whole milliseconds, which an F64 holds exactly, so a target is met
    // exactly. The two run targets are negative and do not equal a position, so a run goes on.
    if (isGhost() || F64(mTargetPosition) == mPathPosition || mPathId == NoPath) {
        return;
    }
    const F64 total = F64(pathTotalTime());
    // With a total of 0 the wrap loops below could run for ever.
    if (total <= 0.0) {
        mPathPosition = 0.0;
        return;
    }
    S32 step = 0;
    if (mTargetPosition == RunForward) {
        step = TickStepMs;
    } else if (mTargetPosition == RunBackward) {
        step = -TickStepMs;
    } else {
        // The last step is cut short to land on the target: from 100 toward 120 it is 20, toward
        // 500 it is 32.
        const F64 gap = F64(mTargetPosition) - mPathPosition;
        step = S32(std::clamp(gap, F64(-TickStepMs), F64(TickStepMs)));
    }
    mPathPosition += F64(step);
    // With total 1000, 990 + 32 wraps to 22 and 10 - 32 to 978, while exactly 1000 stays. These
    // are loops because updatePath may have shortened the path far below the position.
    while (mPathPosition > total) {
        mPathPosition -= total;
    }
    while (mPathPosition < 0.0) {
        mPathPosition += total;
    }
}

// ---- Queries and drawing ------------------------------------------------------------------

bool PathedInterior::emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F&, F32) {
    if (!mInterior) {
        return false;
    }
    list->applyObjectTransform(mObjToWorld, mObjScale);
    list->setCurrentObject(this);
    return mInterior->gatherPolygons(list, box, mWorldToObj, mObjScale);
}

bool PathedInterior::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // The pair is remembered before the tests below, so an object turned down once is not tried
    // again for the same pass and key.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (mPathId == NoPath || !mInterior) {
        return false;
    }
    for (U32 i = 0; i < zoneRefCount(); ++i) {
        const S32 zone = zoneOfRef(i);
        if (zone >= 0 && U32(zone) < pass->zoneStateCount() && pass->zoneState(U32(zone)).render) {
            auto* image = new SceneRenderImage;
            image->obj = this;
            pass->queueImage(image);
            // One visible zone is enough; going on would queue the object again for each further
            // one.
            break;
        }
    }
    return false;
}

void PathedInterior::renderImage(SceneRenderPass*, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    setupLights();
    // OpenGL applies the last multiplied matrix to the vertices first, so the object is scaled in
    // its own space and then placed.
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    glScalef(mObjScale.x, mObjScale.y, mObjScale.z);
    // The room's faces wind counter-clockwise; shapes drawn before may leave the other winding.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    mInterior->renderLit();
    resetLights();
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

// ---- Script methods -----------------------------------------------------------------------

ConsoleMethod(PathedInterior, setPathPosition, void, 3, 3, "obj.setPathPosition(ms)") {
    // atoi turns text that is no number into 0, the start of the path.
    object->setPathPosition(std::atoi(argv[2]));
}

ConsoleMethod(PathedInterior, setTargetPosition, void, 3, 3,
              "obj.setTargetPosition(ms): -1 runs forward, -2 backward") {
    object->setTargetPosition(std::atoi(argv[2]));
}
