// TerrainEditor: the 3-D editor view that reshapes and repaints the heightfield of one
// server-side TerrainBlock of a locally hosted mission. A brush follows the mouse over the
// terrain, a selection collects squares with soft weights, and the current TerrainAction is
// applied to brush or selection on mouse down, on drags, every 30 ms while the button is
// held, on mouse up and on demand from script. Every square an action touches is first
// copied into the stroke's undo record.
//
// Files: terrainEditor.cpp (grid access, attachment, mouse, strokes, undo),
// terrainEditorTerrain.cpp (whole-terrain operations: materials, mirroring, empty squares),
// terrainEditorDraw.cpp (selection, brush and border), terrainEditorMethods.cpp (script).
#pragma once

#include "editor/editTSCtrl.h"
#include "editor/terrainSelection.h"
#include "math/mColor.h"

#include <memory>
#include <string>
#include <vector>

class GuiCursor;
class TerrainAction;
class TerrainBlock;

class TerrainEditor : public EditTSCtrl {
public:
    DECLARE_CONOBJECT(TerrainEditor, EditTSCtrl);
    static void registerFields();

    static constexpr U32 UndoLimit = 20;
    static constexpr U32 RepeatMs = 30;

    TerrainEditor();
    ~TerrainEditor() override;

    bool onAdd() override;
    void onDeleteNotify(SimObject* object) override;
    void queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
    void reportGuiStatus() override;
    void renderEditorScene(const RectI& updateRect) override;
    void mouseUp3D(const EditorMouseEvent3D& event) override;
    void mouseDown3D(const EditorMouseEvent3D& event) override;
    void mouseMove3D(const EditorMouseEvent3D& event) override;
    void mouseDragged3D(const EditorMouseEvent3D& event) override;

    // ---- Attachment ----
    // Null name: the first TerrainBlock under "MissionGroup".
    void attachTerrain(const char* name);
    TerrainBlock* getTerrainBlock() const { return mTerrainBlock; }
    // The attached block's ghost on the local client, or null.
    TerrainBlock* getClientTerrain() const;
    // Logs the "not attached" error with the operation's name when detached.
    bool checkTerrainBlock(const char* operation) const;

    // ---- Grid access (positions wrap modulo 256) ----
    bool getGridInfo(const Point2I& position, GridInfo& out) const;
    void setGridInfo(const GridInfo& info);
    void setGridHeight(const Point2I& position, F32 height);
    void setGridMaterial(const Point2I& position, U16 material);
    bool gridToWorld(const Point2I& position, Point3F& out) const;
    bool worldToGrid(const Point3F& point, Point2I& out) const;
    void gridUpdateComplete();
    void materialUpdateComplete();
    void checkEmptyRebuild();
    // The hit of the event's mouse ray on the block, in world space.
    bool castMouseRay(const EditorMouseEvent3D& event, Point3F& hit) const;

    // ---- Brushes, actions and the selection ----
    enum class BrushType { Box, Ellipse, Selection };
    bool setBrushType(const char* name);
    // False (with the error logged) for a side outside 1..40.
    bool setBrushSize(S32 width, S32 height);
    const Point2I& getBrushSize() const { return mBrushSize; }
    Brush& brush() { return *mBrush; }
    void setBrushPos(const Point2I& position) { mBrush->setPosition(position); }
    U32 actionCount() const { return U32(mActions.size()); }
    TerrainAction* actionAt(U32 index) const { return mActions[index].get(); }
    TerrainAction* findAction(const char* name) const;
    bool setAction(const char* name);
    TerrainAction* currentAction() const { return mCurrentAction; }
    Selection& currentSelection() { return mSelection; }
    void resetSelWeights(bool keepPrimaryOnly);
    // Applies the named (or current) action once to the selection or, with
    // processUsesBrush, to the brush; false for a name that matches no action.
    bool processAction(const char* name);

    // ---- Undo ----
    // The square's state before the stroke's first change, unless already recorded.
    void recordSquare(const GridInfo& info);
    void undo() { moveRecord(mUndoList, mRedoList); }
    void redo() { moveRecord(mRedoList, mUndoList); }
    U32 undoCount() const { return U32(mUndoList.size()); }
    U32 redoCount() const { return U32(mRedoList.size()); }

    // ---- Whole-terrain operations (terrainEditorTerrain.cpp) ----
    void markEmptySquares();
    void clearModifiedFlags();
    void mirrorTerrain(S32 mode);
    void pushBaseMaterialInfo();
    void popBaseMaterialInfo();
    void setLoneBaseMaterial(const char* name);
    void setTerrainMaterials(const char* text);
    // The 8 slot names each followed by a newline.
    std::string getTerrainMaterials() const;
    U32 getNumTextures() const;
    const char* getTextureName(S32 index) const;
    void buildMaterialMap();

    // ---- What the actions read ----
    const char* softSelectFilter() const { return mSoftSelectFilter ? mSoftSelectFilter : ""; }
    bool softBrushes() const { return mEnableSoftBrushes; }
    F32 adjustHeightVal() const { return mAdjustHeightVal; }
    F32 setHeightVal() const { return mSetHeightVal; }
    F32 scaleVal() const { return mScaleVal; }
    F32& smoothFactor() { return mSmoothFactor; }
    S32 materialGroup() const { return mMaterialGroup; }
    F32 softSelectRadius() const { return mSoftSelectRadius; }
    const char* paintMaterial() const { return mPaintMaterial; }
    void setMissionDirty() { mIsMissionDirty = true; }
    void setMouseAdjusting(bool on) { mMouseAdjusting = on; }
    bool isDirty() const { return mIsDirty; }
    U32 processSequence() const { return mProcessSequence; }
    // The action applied to the brush by the 30 ms repeat.
    void repeatAction();

private:
    friend class TerrainProcessActionEvent;
    using RecordList = std::vector<std::unique_ptr<Selection>>;

    void detach() { setTerrainBlock(nullptr); }
    void setTerrainBlock(TerrainBlock* block);
    void widenDirty(const Point2I& position);
    void resetDirty();
    void addToList(RecordList& list, std::unique_ptr<Selection> record);
    // Files the open stroke record in the undo list when it holds squares.
    void fileStrokeRecord();
    void moveRecord(RecordList& from, RecordList& to);
    // The brush and the selection hold copies of squares; after the terrain changed behind
    // them (undo, redo) they read the terrain again, the selection keeping its weights.
    void rereadHeldSquares();
    void renderSelection(const Selection& selection, bool outline);
    void renderBorder();

    TerrainBlock* mTerrainBlock = nullptr;
    // min x, min y, max x, max y; empty while max x < min x.
    S32 mDirty[4] = {255, 255, 0, 0};
    Point3F mMousePos{0.0f, 0.0f, 0.0f};
    std::unique_ptr<Brush> mBrush;
    Point2I mBrushSize{1, 1};
    std::vector<std::unique_ptr<TerrainAction>> mActions;
    TerrainAction* mCurrentAction = nullptr;
    bool mInAction = false;
    Selection mSelection;
    U32 mProcessSequence = 0;
    bool mMouseAdjusting = false;
    GuiCursor* mDefaultCursor = nullptr;
    GuiCursor* mCurrentCursor = nullptr;
    bool mCursorVisible = true;
    bool mEmptiesChanged = false;
    RecordList mUndoList;
    RecordList mRedoList;
    std::unique_ptr<Selection> mStrokeRecord;
    struct MaterialInfo {
        StringTableEntry names[TerrainFile::MaterialGroups];
        std::vector<U8> baseMaterials;
    };
    std::vector<MaterialInfo> mMaterialInfos; // newest first

    // ---- Fields ----
    bool mIsDirty = false;
    bool mIsMissionDirty = false;
    bool mRenderBorder = true;
    F32 mBorderHeight = 10.0f;
    ColorI mBorderFillColor = ColorI(0, 255, 0, 20);
    ColorI mBorderFrameColor = ColorI(0, 255, 0, 128);
    bool mBorderLineMode = false;
    bool mSelectionHidden = false;
    bool mEnableSoftBrushes = false;
    bool mRenderVertexSelection = false;
    bool mProcessUsesBrush = false;
    F32 mAdjustHeightVal = 10.0f;
    F32 mSetHeightVal = 100.0f;
    F32 mScaleVal = 1.0f;
    F32 mSmoothFactor = 0.1f;
    S32 mMaterialGroup = 0;
    F32 mSoftSelectRadius = 50.0f;
    StringTableEntry mSoftSelectFilter = nullptr;
    StringTableEntry mSoftSelectDefaultFilter = nullptr;
    F32 mAdjustHeightMouseScale = 0.1f;
    StringTableEntry mPaintMaterial = nullptr;
};
