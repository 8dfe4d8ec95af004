// TerrainEditor: fields, attachment, grid access, the mouse, strokes and their undo records.
#include "editor/terrainEditor.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simSet.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "editor/terrainActions.h"
#include "gui/guiCursor.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/rayHitInfo.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

// Connects mouse input, scripts and the terrain data for editing. A press opens a stroke record
// and applies the current action; drags and timed repeats apply it again, and the release applies
// it a last time and files the record for undo. Actions reach the terrain through the grid
// setters, which note the touched area and changed empty flags, so the costly updates run once per
// batch or stroke. Brush and selection hold copies of squares, and undo must reread them, or the
// next action would write old values back.
IMPLEMENT_CONOBJECT(TerrainEditor);

constexpr U32 TerrainEditor::UndoLimit;
constexpr U32 TerrainEditor::RepeatMs;

namespace {

const char* const DefaultSoftFilter =
    "1.000000 0.833333 0.666667 0.500000 0.333333 0.166667 0.000000";
constexpr F32 TerrainEditorRayLength = 1000.0f;
constexpr S32 GridSide = S32(TerrainFile::BlockSize);

// The unsigned cast folds both bounds into one comparison: -1 becomes a huge number and fails just
// as a position past the far edge does.
bool validPosition(const Point2I& position) {
    return U32(position.x) < U32(GridSide) && U32(position.y) < U32(GridSide);
}

} // namespace

// Repeats the current action every 30 ms while the mouse button stays down; a mouse down or
// up changes the editor's sequence number and so ends the chain.
class TerrainProcessActionEvent : public SimEvent {
public:
    explicit TerrainProcessActionEvent(U32 sequence) : mSequence(sequence) {}
    // Each event queues its successor, so the chain ends once one finds that the sequence number
    // has moved on. The cast relies on these events being queued for a TerrainEditor only.
    void process(SimObject* target) override {
        auto* editor = static_cast<TerrainEditor*>(target);
        if (editor->mProcessSequence != mSequence) {
            return;
        }
        // Queued before the action runs, so the next repeat is timed from the start of this one.
        Sim::queueEvent(editor, new TerrainProcessActionEvent(mSequence),
                        Sim::currentTime() + TerrainEditor::RepeatMs);
        editor->repeatAction();
    }

private:
    U32 mSequence;
};

TerrainEditor::TerrainEditor()
    : mSoftSelectFilter(internString(DefaultSoftFilter)),
      mSoftSelectDefaultFilter(internString(DefaultSoftFilter)) {
    mBrush.reset(new BoxBrush(this));
    // The actions must exist before the next line takes the first of them as current;
    // mCurrentAction only points into this list, which owns them.
    mActions = makeTerrainActions(this);
    mCurrentAction = mActions.front().get();
    mInAction = mCurrentAction->wantsMouseBrush();
}

// Defined here, where TerrainAction is a complete type, because destroying the owned actions
// requires that.
TerrainEditor::~TerrainEditor() = default;

// Exposes members to scripts by offset. Scripts can thus store values without passing through a
// setter of this class, so code that needs a range has to enforce it on use, as smoothHeight does
// with smoothFactor.
void TerrainEditor::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("isDirty", TypeBool, Offset(mIsDirty, TerrainEditor));
    declareScalarField("isMissionDirty", TypeBool, Offset(mIsMissionDirty, TerrainEditor));
    declareScalarField("renderBorder", TypeBool, Offset(mRenderBorder, TerrainEditor));
    declareScalarField("borderHeight", TypeF32, Offset(mBorderHeight, TerrainEditor));
    declareScalarField("borderFillColor", TypeColorI, Offset(mBorderFillColor, TerrainEditor));
    declareScalarField("borderFrameColor", TypeColorI, Offset(mBorderFrameColor, TerrainEditor));
    declareScalarField("borderLineMode", TypeBool, Offset(mBorderLineMode, TerrainEditor));
    declareScalarField("selectionHidden", TypeBool, Offset(mSelectionHidden, TerrainEditor));
    declareScalarField("enableSoftBrushes", TypeBool, Offset(mEnableSoftBrushes, TerrainEditor));
    declareScalarField("renderVertexSelection", TypeBool,
                       Offset(mRenderVertexSelection, TerrainEditor));
    declareScalarField("processUsesBrush", TypeBool, Offset(mProcessUsesBrush, TerrainEditor));
    declareScalarField("adjustHeightVal", TypeF32, Offset(mAdjustHeightVal, TerrainEditor));
    declareScalarField("setHeightVal", TypeF32, Offset(mSetHeightVal, TerrainEditor));
    declareScalarField("scaleVal", TypeF32, Offset(mScaleVal, TerrainEditor));
    declareScalarField("smoothFactor", TypeF32, Offset(mSmoothFactor, TerrainEditor));
    declareScalarField("materialGroup", TypeS32, Offset(mMaterialGroup, TerrainEditor));
    declareScalarField("softSelectRadius", TypeF32, Offset(mSoftSelectRadius, TerrainEditor));
    declareScalarField("softSelectFilter", TypeString, Offset(mSoftSelectFilter, TerrainEditor));
    declareScalarField("softSelectDefaultFilter", TypeString,
                       Offset(mSoftSelectDefaultFilter, TerrainEditor));
    declareScalarField("adjustHeightMouseScale", TypeF32,
                       Offset(mAdjustHeightMouseScale, TerrainEditor));
    declareScalarField("paintMaterial", TypeCaseString, Offset(mPaintMaterial, TerrainEditor));
    endFieldGroup("Misc");
}

// Adding fails when the arrow cursor can't be found, so an editor that was added has a default
// cursor for mouseUp3D to return to.
bool TerrainEditor::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    mDefaultCursor = dynamic_cast<GuiCursor*>(Sim::lookupObject("EditorArrowCursor"));
    if (!mDefaultCursor) {
        Con::logErrorIn(Con::LogSystem::General, "TerrainEditor::onAdd: failed to load cursor");
        return false;
    }
    mCurrentCursor = mDefaultCursor;
    return true;
}

// Called for objects under a delete watch; clearing the pointer here keeps later null checks valid
// after the terrain is deleted.
void TerrainEditor::onDeleteNotify(SimObject* object) {
    Parent::onDeleteNotify(object);
    if (object == mTerrainBlock) {
        mTerrainBlock = nullptr;
    }
}

void TerrainEditor::queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent&) {
    cursor = mCurrentCursor;
    showCursor = mCursorVisible;
}

// ---- Attachment -----------------------------------------------------------------------------

void TerrainEditor::setTerrainBlock(TerrainBlock* block) {
    if (mTerrainBlock == block) {
        return;
    }
    if (mTerrainBlock) {
        removeDeleteWatch(mTerrainBlock);
    }
    mTerrainBlock = block;
    if (block) {
        addDeleteWatch(block);
    }
}

// Attaches to the named terrain, or to the first one found in the mission group when the name is
// null or empty. A missing mission group leaves the present attachment as it is; the later
// failures detach.
void TerrainEditor::attachTerrain(const char* name) {
    SimSet* missionGroup = dynamic_cast<SimSet*>(Sim::lookupObject("MissionGroup"));
    if (!missionGroup) {
        Con::logErrorIn(Con::LogSystem::Script, "TerrainEditor::attach: no mission group found");
        return;
    }
    TerrainBlock* block = nullptr;
    if (!name || !*name) {
        for (SimSetTreeIterator it(missionGroup); it.current() && !block; it.advance()) {
            block = dynamic_cast<TerrainBlock*>(it.current());
        }
        if (!block) {
            Con::logErrorIn(Con::LogSystem::Script,
                            "TerrainEditor::attach: no TerrainBlock objects found!");
            detach();
            return;
        }
    } else {
        block = dynamic_cast<TerrainBlock*>(Sim::lookupObject(name));
        if (!block) {
            Con::logErrorIn(Con::LogSystem::Script,
                            "TerrainEditor::attach: failed to attach to object '%s'", name);
            detach();
            return;
        }
    }
    // The editor changes the server's terrain, so a client-side ghost is refused; getClientTerrain
    // finds the matching ghost when it is needed.
    if (block->isGhost()) {
        Con::logErrorIn(Con::LogSystem::Script,
                        "TerrainEditor::attach: cannot attach to client TerrainBlock");
        detach();
        return;
    }
    setTerrainBlock(block);
}

// Finds the client's copy of the attached terrain by looking up its ghost index on the local
// client's connection and resolving that index on the connection to the server. Returns null
// unless both connections exist in this process and the terrain has a ghost, so callers must
// check.
TerrainBlock* TerrainEditor::getClientTerrain() const {
    NetConnection* local = NetConnection::getLocalClientConnection();
    NetConnection* server = NetConnection::getConnectionToServer();
    if (!mTerrainBlock || !local || !server) {
        return nullptr;
    }
    const S32 index = local->getGhostIndex(mTerrainBlock);
    return index < 0 ? nullptr : dynamic_cast<TerrainBlock*>(server->clientGhostAt(index));
}

bool TerrainEditor::checkTerrainBlock(const char* operation) const {
    if (mTerrainBlock && mTerrainBlock->getFile()) {
        return true;
    }
    Con::logErrorIn(Con::LogSystem::Script, "TerrainEditor::%s: not attached to a terrain block!",
                    operation);
    return false;
}

// ---- Grid access ----------------------------------------------------------------------------

bool TerrainEditor::getGridInfo(const Point2I& position, GridInfo& out) const {
    out = GridInfo();
    out.gridPos = position;
    const TerrainFile* file = mTerrainBlock ? mTerrainBlock->getFile() : nullptr;
    if (file) {
        const U32 index = TerrainFile::squareIndex(position.x, position.y);
        out.material = file->squareFlags[index];
        // Heights are stored as whole steps; dividing by HeightScale gives the units that the
        // actions calculate in.
        out.height = F32(file->heights[index]) / TerrainFile::HeightScale;
        out.materialGroup = file->materialIndex[index] & TerrainFile::MaterialIndexMask;
        mTerrainBlock->getMaterialAlphas(position.x, position.y, out.materialAlpha);
    }
    return validPosition(position);
}

// Writes a square's height and flags in any case, and its alphas only when materialChanged is set.
// A stale copy therefore overwrites the stored height even if only its flags were meant to change.
void TerrainEditor::setGridInfo(const GridInfo& info) {
    setGridHeight(info.gridPos, info.height);
    setGridMaterial(info.gridPos, info.material);
    // The block's material-group setter changes nothing, so the group is not written.
    if (info.materialChanged && mTerrainBlock) {
        mTerrainBlock->setMaterialAlphas(info.gridPos.x, info.gridPos.y, info.materialAlpha);
    }
}

// Grows the changed rectangle to include a square. The mask wraps positions and needs a side that
// is a power of two: for a side of 256, x of -1 counts as 255. A brush across the edge thus
// touches both 255 and 0 and widens the rectangle to the full side.
void TerrainEditor::widenDirty(const Point2I& position) {
    const S32 x = position.x & (GridSide - 1);
    const S32 y = position.y & (GridSide - 1);
    mDirty[0] = std::min(mDirty[0], x);
    mDirty[1] = std::min(mDirty[1], y);
    mDirty[2] = std::max(mDirty[2], x);
    mDirty[3] = std::max(mDirty[3], y);
}

// The minimum starts above the maximum, so the test mDirty[2] >= mDirty[0] fails until a square is
// added. Checking x alone is enough, because both axes widen together.
void TerrainEditor::resetDirty() {
    mDirty[0] = mDirty[1] = GridSide;
    mDirty[2] = mDirty[3] = 0;
}

// Stores one height and widens the changed area; the height tree isn't updated until
// gridUpdateComplete or materialUpdateComplete, so a caller must end its batch with one of them.
void TerrainEditor::setGridHeight(const Point2I& position, F32 height) {
    if (!mTerrainBlock) {
        return;
    }
    widenDirty(position);
    mTerrainBlock->setHeight(position.x, position.y, height);
}

void TerrainEditor::setGridMaterial(const Point2I& position, U16 material) {
    TerrainFile* file = mTerrainBlock ? mTerrainBlock->getFile() : nullptr;
    if (!file) {
        return;
    }
    U16& stored = file->squareFlags[TerrainFile::squareIndex(position.x, position.y)];
    // The exclusive or leaves the Empty bit set only if it differs between the old and new flags,
    // so rewriting the same value doesn't cause a rebuild.
    if ((stored ^ material) & TerrainFile::Empty) {
        mEmptiesChanged = true;
    }
    stored = material;
}

// As in getGridInfo, a position outside the grid still fills out and is reported by the false
// result. Without a terrain file, out stays untouched.
bool TerrainEditor::gridToWorld(const Point2I& position, Point3F& out) const {
    if (!mTerrainBlock || !mTerrainBlock->getFile()) {
        return false;
    }
    Point3F origin;
    mTerrainBlock->getTransform().getColumn(3, origin);
    const F32 square = F32(mTerrainBlock->getSquareSize());
    out.x = origin.x + square * F32(position.x);
    out.y = origin.y + square * F32(position.y);
    out.z = F32(mTerrainBlock->getFile()->height(position.x, position.y)) /
            TerrainFile::HeightScale;
    return validPosition(position);
}

bool TerrainEditor::worldToGrid(const Point3F& point, Point2I& out) const {
    if (!mTerrainBlock) {
        return false;
    }
    Point3F origin;
    mTerrainBlock->getTransform().getColumn(3, origin);
    const F32 square = F32(mTerrainBlock->getSquareSize());
    // Half a square is added before dividing, so the quotient reaches a whole number halfway
    // between grid points: with square size 8 and origin 0, 11 gives 15 / 8 = 1.875 and 12 gives
    // 2.
    out.x = TerrainFile::gridCoord((point.x - origin.x + square / 2.0f) / square);
    out.y = TerrainFile::gridCoord((point.y - origin.y + square / 2.0f) / square);
    return validPosition(out);
}

// Closes a batch of height writes by updating the height tree for the changed rectangle, then
// empties the rectangle so that the next batch starts afresh.
void TerrainEditor::gridUpdateComplete() {
    if (mTerrainBlock && mDirty[2] >= mDirty[0]) {
        mTerrainBlock->updateHeightTreeRegion(mDirty[0], mDirty[1], mDirty[2], mDirty[3]);
    }
    resetDirty();
}

// Closes a batch that also changed materials. The rectangle is filled in even by pure painting,
// because setGridInfo writes the height too. The client's part is skipped when its terrain can't
// be found; the height tree is still updated.
void TerrainEditor::materialUpdateComplete() {
    if (mTerrainBlock && mDirty[2] >= mDirty[0]) {
        if (TerrainBlock* client = getClientTerrain()) {
            client->updateMaterialFlagsRegion(mDirty[0], mDirty[1], mDirty[2], mDirty[3]);
        }
        mTerrainBlock->updateHeightTreeRegion(mDirty[0], mDirty[1], mDirty[2], mDirty[3]);
    }
    resetDirty();
}

// Carries out the rebuild that setGridMaterial put off. It is called at the end of a stroke, a
// processed action or an undo step, so a drag that empties many squares pays for it once.
void TerrainEditor::checkEmptyRebuild() {
    if (!mEmptiesChanged) {
        return;
    }
    if (mTerrainBlock) {
        mTerrainBlock->rebuildEmptyFlags();
        mTerrainBlock->packEmptySquares();
    }
    mEmptiesChanged = false;
}

// Finds the world point where the mouse ray meets the terrain. A miss returns false and leaves hit
// as the caller set it.
bool TerrainEditor::castMouseRay(const EditorMouseEvent3D& event, Point3F& hit) const {
    if (!mTerrainBlock) {
        return false;
    }
    const Point3F start = event.pos;
    const Point3F end = event.pos + event.vec * TerrainEditorRayLength;
    Point3F localStart = start;
    Point3F localEnd = end;
    mTerrainBlock->getWorldTransform().transformPointInPlace(localStart);
    mTerrainBlock->getWorldTransform().transformPointInPlace(localEnd);
    RayHitInfo info;
    if (!mTerrainBlock->castRayWithEmpties(localStart, localEnd, &info, true)) {
        return false;
    }
    // The ray was cast in the terrain's own space, but the hit fraction is the same along the
    // world segment, so the point can be taken there without transforming back.
    hit = start + (end - start) * info.t;
    return true;
}

// ---- Brushes, actions and the selection -----------------------------------------------------

bool TerrainEditor::setBrushType(const char* name) {
    // Saved before the old brush is destroyed, so the new shape appears in the same place. An
    // unknown name keeps the old brush.
    const Point2I position = mBrush->getPosition();
    if (stringCompareNoCase(name, "box") == 0) {
        mBrush.reset(new BoxBrush(this));
    } else if (stringCompareNoCase(name, "ellipse") == 0) {
        mBrush.reset(new EllipseBrush(this));
    } else if (stringCompareNoCase(name, "selection") == 0) {
        mBrush.reset(new SelectionBrush(this));
    } else {
        return false;
    }
    mBrush->setPosition(position);
    return true;
}

bool TerrainEditor::setBrushSize(S32 width, S32 height) {
    // Both dimensions must lie from 1 to Brush::MaxSize; if one fails, neither is changed.
    if (width < 1 || width > Brush::MaxSize || height < 1 || height > Brush::MaxSize) {
        Con::logErrorIn(Con::LogSystem::General,
                        "TerrainEditor::cSetBrushSize: invalid brush dimension. [1-%d].",
                        Brush::MaxSize);
        return false;
    }
    mBrushSize.set(width, height);
    mBrush->setSize(mBrushSize);
    return true;
}

// Ignores case and accepts a null name, for which it returns null just as for an unknown one.
TerrainAction* TerrainEditor::findAction(const char* name) const {
    for (const std::unique_ptr<TerrainAction>& action : mActions) {
        if (name && stringCompareNoCase(action->actionName(), name) == 0) {
            return action.get();
        }
    }
    return nullptr;
}

bool TerrainEditor::setAction(const char* name) {
    TerrainAction* action = findAction(name);
    if (!action) {
        return false;
    }
    mCurrentAction = action;
    mInAction = action->wantsMouseBrush();
    return true;
}

// Gives the remaining squares full weight. With keepPrimaryOnly the non-primary squares are
// dropped and the rest stay primary; without it all squares stay and lose their primary mark.
// Building a second selection avoids removing entries from the one being walked.
void TerrainEditor::resetSelWeights(bool keepPrimaryOnly) {
    Selection kept;
    for (U32 i = 0; i < mSelection.size(); ++i) {
        GridInfo info = mSelection[i];
        if (keepPrimaryOnly && !info.primarySelect) {
            continue;
        }
        info.weight = 1.0f;
        info.primarySelect = keepPrimaryOnly ? 1 : 0;
        kept.add(info);
    }
    mSelection = kept;
}

// Runs an action once without the mouse, as a stroke of its own with its own undo record. A null
// or empty name means the current action. The target is the selection, or the brush if
// mProcessUsesBrush is set; an empty selection counts as success with nothing done.
bool TerrainEditor::processAction(const char* name) {
    TerrainAction* action = name && *name ? findAction(name) : mCurrentAction;
    if (!action) {
        Con::logErrorIn(Con::LogSystem::General,
                        "TerrainEditor::cProcessAction: invalid action name '%s'.", name);
        return false;
    }
    if (mSelection.empty() && !mProcessUsesBrush) {
        return true;
    }
    mStrokeRecord.reset(new Selection);
    const EditorMouseEvent3D none;
    if (mProcessUsesBrush) {
        action->apply(*mBrush, none, true, TerrainAction::Process);
    } else {
        action->apply(mSelection, none, true, TerrainAction::Process);
    }
    checkEmptyRebuild();
    fileStrokeRecord();
    return true;
}

// ---- Mouse ------------------------------------------------------------------------------------

void TerrainEditor::mouseMove3D(const EditorMouseEvent3D& event) {
    if (!mTerrainBlock) {
        return;
    }
    Point3F hit;
    // Off the terrain the brush is emptied and the cursor comes back; over it, the cursor is
    // hidden for actions that use the mouse brush.
    if (!castMouseRay(event, hit)) {
        mBrush->reset();
        mCursorVisible = true;
        return;
    }
    if (mInAction) {
        mCursorVisible = false;
    }
    // Remembered so that mouseDragged3D can tell whether the next hit falls on another square.
    mMousePos = hit;
    Point2I grid;
    worldToGrid(hit, grid);
    mBrush->setPosition(grid);
}

void TerrainEditor::mouseDown3D(const EditorMouseEvent3D& event) {
    if (!mTerrainBlock) {
        return;
    }
    // Cleared before the action runs, because a height drag sets it again in its Begin step.
    mMouseAdjusting = false;
    captureMouse();
    // Invalidates repeats still queued from an earlier press, so that only one chain runs at a
    // time.
    ++mProcessSequence;
    // Must precede apply: recordSquare drops squares while no record is open, and the first change
    // could then not be undone.
    mStrokeRecord.reset(new Selection);
    mCurrentAction->apply(*mBrush, event, true, TerrainAction::Begin);
    Sim::queueEvent(this, new TerrainProcessActionEvent(mProcessSequence),
                    Sim::currentTime() + RepeatMs);
}

void TerrainEditor::mouseDragged3D(const EditorMouseEvent3D& event) {
    // During a height drag the squares must stay put, so movement is left to the timed repeats,
    // which read the last mouse event.
    if (!mTerrainBlock || !isMouseCaptured() || mMouseAdjusting) {
        return;
    }
    Point3F hit;
    if (!castMouseRay(event, hit)) {
        mBrush->reset();
        return;
    }
    Point2I before, after;
    worldToGrid(mMousePos, before);
    worldToGrid(hit, after);
    mMousePos = hit;
    mBrush->setPosition(after);
    // Compared by grid square, not by point, so small movements within one square don't apply the
    // action again.
    if (before.x != after.x || before.y != after.y) {
        mCurrentAction->apply(*mBrush, event, true, TerrainAction::Update);
    }
}

// Applies the current action for a timer tick, with selected false so that only actions that
// ignore that argument change anything. Without an open record it does nothing, which keeps
// changes that couldn't be undone from being made.
void TerrainEditor::repeatAction() {
    if (mStrokeRecord) {
        mCurrentAction->apply(*mBrush, mLastMouseEvent3D, false, TerrainAction::Update);
    }
}

void TerrainEditor::mouseUp3D(const EditorMouseEvent3D& event) {
    if (!mTerrainBlock || !isMouseCaptured()) {
        return;
    }
    releaseMouse();
    ++mProcessSequence;
    // processAction files the open record and leaves none, so if it ran during the stroke a new
    // one is needed for what the End step changes.
    if (!mStrokeRecord) {
        mStrokeRecord.reset(new Selection);
    }
    mCurrentAction->apply(*mBrush, event, false, TerrainAction::End);
    mCurrentCursor = mDefaultCursor;
    // Filed only after the End step, since raise and lower change heights once more on release and
    // that belongs to the same undo step.
    fileStrokeRecord();
    checkEmptyRebuild();
}

// ---- Undo -------------------------------------------------------------------------------------

void TerrainEditor::recordSquare(const GridInfo& info) {
    if (!mStrokeRecord) {
        return;
    }
    // Records always write their alphas back, so undoing a stroke restores painting too.
    GridInfo kept = info;
    kept.materialChanged = 1;
    mStrokeRecord->add(kept);
}

// Puts the newest record at the front, where moveRecord takes from, so the oldest drops off the
// back. Marking the terrain dirty here covers undo and redo as well as new strokes.
void TerrainEditor::addToList(RecordList& list, std::unique_ptr<Selection> record) {
    list.insert(list.begin(), std::move(record));
    // One below the limit remains after each addition.
    if (list.size() >= UndoLimit) {
        list.pop_back();
    }
    mIsDirty = true;
}

// Closes the stroke: moving the record out leaves mStrokeRecord null. An empty record is
// discarded, so strokes that only select neither add an undo step nor clear the redo list; a real
// change clears it, because the redo records no longer match the terrain.
void TerrainEditor::fileStrokeRecord() {
    std::unique_ptr<Selection> record = std::move(mStrokeRecord);
    if (record && !record->empty()) {
        addToList(mUndoList, std::move(record));
        mRedoList.clear();
    }
}

// Performs undo or redo, depending on which list is passed as the source. It restores the newest
// record and files the values it replaces on the other list, so the step can be reversed. With no
// terrain attached, the record stays where it is.
void TerrainEditor::moveRecord(RecordList& from, RecordList& to) {
    if (from.empty() || !mTerrainBlock) {
        return;
    }
    std::unique_ptr<Selection> taken = std::move(from.front());
    from.erase(from.begin());
    std::unique_ptr<Selection> inverse(new Selection);
    for (U32 i = 0; i < taken->size(); ++i) {
        GridInfo now;
        // The current values must be read before setGridInfo overwrites them. If a stroke raised a
        // square from 10 to 12, undo reads 12 into the inverse and then writes 10.
        getGridInfo((*taken)[i].gridPos, now);
        now.materialChanged = 1;
        inverse->add(now);
        setGridInfo((*taken)[i]);
    }
    // Records carry alphas: the drawn terrain's materials follow them as after painting.
    materialUpdateComplete();
    addToList(to, std::move(inverse));
    rereadHeldSquares();
    checkEmptyRebuild();
}

// Refreshes the copies after undo or redo has changed the terrain beneath them. The brush is
// rebuilt, but the selection is updated field by field, so that its weights and primary marks
// survive.
void TerrainEditor::rereadHeldSquares() {
    mBrush->rebuild();
    for (U32 i = 0; i < mSelection.size(); ++i) {
        GridInfo& held = mSelection[i];
        GridInfo now;
        getGridInfo(held.gridPos, now);
        held.material = now.material;
        std::copy(std::begin(now.materialAlpha), std::end(now.materialAlpha),
                  std::begin(held.materialAlpha));
        held.height = now.height;
        held.materialGroup = now.materialGroup;
    }
}

// Sends scripts one string of four values: brush square count and average height, then the same
// pair for the selection.
void TerrainEditor::reportGuiStatus() {
    char text[128];
    std::snprintf(text, sizeof(text), "%d %f %d %f", S32(mBrush->size()),
                  mBrush->averageHeight(), S32(mSelection.size()), mSelection.averageHeight());
    Con::executeObjectMethod(this, 2, "onGuiUpdate", text);
}
