// MissionAreaEditor: the terrain from above as a grey height picture with the mission area's
// rectangle over it. Dragging the rectangle or its eight handles changes the MissionArea,
// snapped to the terrain's grid; with editing off a click moves the player's control object
// to the clicked place.
//
// Files: missionAreaEditor.cpp (mapping, area, mouse), missionAreaEditorDraw.cpp (picture
// and drawing), missionAreaEditorWorld.cpp (centring the world), missionAreaEditorMethods.cpp
// (script).
#pragma once

#include "gui/guiBitmapCtrl.h"
#include "math/mColor.h"

class GuiCursor;
class MissionArea;
class TerrainBlock;

class MissionAreaEditor : public GuiBitmapCtrl {
public:
    DECLARE_CONOBJECT(MissionAreaEditor, GuiBitmapCtrl);
    static void registerFields();

    // The part of the rectangle under the mouse.
    enum HitCode : S32 {
        HitNone = 0,
        HitLeft = 1,
        HitRight = 2,
        HitTop = 4,
        HitBottom = 8,
        HitInside = 16,
    };
    enum CursorIndex : U32 {
        DefaultCursor,
        HandCursor,
        MoveCursor,
        UpDownCursor,
        LeftRightCursor,
        DiagRightCursor,
        DiagLeftCursor,
        CursorCount,
    };

    bool onAdd() override;
    bool onWake() override;
    void onSleep() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseEnter(const GuiEvent& event) override;
    void onMouseLeave(const GuiEvent& event) override;

    void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;

    MissionArea* missionArea() const;
    // Moves the world so that the mission area is centred on the origin: the terrains by
    // whole squares, every other scene object of "missionGroup" by the offset.
    void centerWorld();
    // Snaps the rectangle to the terrain's grid, gives it to the mission area and sends
    // "onUpdate"; nothing without a terrain.
    void setArea(const RectI& area);
    // The 256 x 256 grey picture of the terrain's heights, the control's bitmap.
    void updateTerrainBitmap();
    S32 hitCode() const { return mHitCode; }
    U32 currentCursor() const { return mCurrentCursor; }

private:
    bool editingOn() const { return mEnableEditing && !mEnableMirroring; }
    // The world-to-canvas mapping for the control's canvas rectangle.
    void updateMapping();
    Point2F worldToScreen(const Point2F& world) const;
    Point2F screenToWorld(const Point2F& screen) const;
    // The area rectangle in canvas pixels.
    RectI areaOnScreen() const;
    S32 hitTest(const Point2I& point) const;
    void setCursorFor(S32 code);
    void moveControlObject(const Point2I& point);
    void renderObjects();
    void renderCameraWedge();
    void renderMirror(const RectI& square);
    // Rotates the terrain's maps so that new (x, y) is old (x + tx, y + ty), wrapping.
    bool shiftTerrain(TerrainBlock* terrain, S32 tx, S32 ty);

    SimObjectPtr<MissionArea> mMissionArea;
    SimObjectPtr<TerrainBlock> mTerrain;
    SimObjectPtr<GuiCursor> mCursors[CursorCount];
    U32 mCurrentCursor = DefaultCursor;
    S32 mHitCode = HitNone;
    Point2I mLastMousePoint;
    Point2F mScale = Point2F(1.0f, 1.0f);
    Point2F mOffset = Point2F(0.0f, 0.0f);

    bool mEnableMirroring = false;
    S32 mMirrorIndex = 0;
    ColorI mMirrorLineColor = ColorI(255, 0, 255, 128);
    ColorI mMirrorArrowColor = ColorI(255, 0, 255, 128);
    ColorI mHandleFrameColor = ColorI(255, 255, 255, 255);
    ColorI mHandleFillColor = ColorI(0, 0, 0, 255);
    ColorI mDefaultObjectColor = ColorI(0, 255, 0, 100);
    ColorI mWaterObjectColor = ColorI(0, 0, 255, 100);
    ColorI mMissionBoundsColor = ColorI(255, 0, 0, 255);
    ColorI mCameraColor = ColorI(255, 0, 0, 255);
    bool mSquareBitmap = true;
    bool mEnableEditing = true;
    bool mRenderCamera = true;
};
