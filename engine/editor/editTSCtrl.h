// EditTSCtrl: the base of the in-client 3-D editors. It looks through the camera of the
// client's connection, draws the client scene, turns every GUI mouse event into a ray from
// the camera through the mouse point for its subclasses, draws the mission area as four
// translucent walls, and lets the objects of "MissionGroup" draw editor overlays from script
// during its "onEditorRender" pass.
//
// Files: editTSCtrl.cpp (camera, frame, mouse), editTSCtrlDraw.cpp (mission-area walls and
// the script drawing methods).
#pragma once

#include "gui/guiTSControl.h"
#include "math/mColor.h"

struct EditorMouseEvent3D {
    // The leading fields of the GUI event, copied unchanged.
    U16 ascii = 0;
    U8 modifier = 0;
    U8 keyCode = 0;
    Point2I mousePoint;
    U8 mouseClickCount = 0;
    // Unit direction from the camera through the mouse point, and the camera position.
    Point3F vec;
    Point3F pos;
};

class EditTSCtrl : public GuiTSCtrl {
public:
    DECLARE_CONOBJECT(EditTSCtrl, GuiTSCtrl);
    static void registerFields();
    // Binds "pref::Editor::visibleDistance", the far plane of every editor view.
    static void registerGlobals();

    bool onAdd() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onInputEvent(const InputEvent& event) override;
    void queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseEnter(const GuiEvent& event) override;
    void onMouseLeave(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void onRightMouseUp(const GuiEvent& event) override;
    void onRightMouseDragged(const GuiEvent& event) override;
    bool queryCamera(CameraQuery* query) override;
    void drawWorld(const RectI& updateRect) override;

    // ---- Operations of the editors, in their fixed order ----
    virtual void reportGuiStatus() {}
    virtual void renderEditorScene(const RectI& updateRect) {}
    virtual void mouseUp3D(const EditorMouseEvent3D& event) {}
    virtual void mouseDown3D(const EditorMouseEvent3D& event) {}
    virtual void mouseMove3D(const EditorMouseEvent3D& event) {}
    virtual void mouseDragged3D(const EditorMouseEvent3D& event) {}
    virtual void mouseEnter3D(const EditorMouseEvent3D& event) {}
    virtual void mouseLeave3D(const EditorMouseEvent3D& event) {}
    virtual void rightMouseDown3D(const EditorMouseEvent3D& event) {}
    virtual void rightMouseUp3D(const EditorMouseEvent3D& event) {}
    virtual void rightMouseDragged3D(const EditorMouseEvent3D& event) {}
    virtual void cursorQuery3D(const EditorMouseEvent3D& event, GuiCursor*& cursor,
                               bool& showCursor) {
        cursor = nullptr;
        showCursor = true;
    }

    // ---- Script drawing, only during the "onEditorRender" pass ----
    // The icosahedron sphere mesh at the level (held to 0..5), scaled and moved to centre.
    void renderSphere(const Point3F& centre, F32 radius, S32 level);
    void renderTriangle(const Point3F& a, const Point3F& b, const Point3F& c);
    void renderLine(const Point3F& start, const Point3F& end, S32 width);
    void renderCircle(const Point3F& centre, const Point3F& normal, F32 radius, S32 segments);

    bool isConsoleRendering() const { return mConsoleRendering; }
    S32 consoleSphereLevel() const { return mConsoleSphereLevel; }
    S32 consoleLineWidth() const { return mConsoleLineWidth; }
    S32 consoleCircleSegments() const { return mConsoleCircleSegments; }
    const EditorMouseEvent3D& lastMouseEvent3D() const { return mLastMouseEvent3D; }

    // The camera of the last query of any editor view.
    static Matrix44F cameraMatrix;
    static Point3F cameraPosition;
    static F32 smVisibleDistance;

protected:
    EditorMouseEvent3D mLastMouseEvent3D;

private:
    // The event's leading fields and the ray through its point into mLastMouseEvent3D.
    const EditorMouseEvent3D& make3DEvent(const GuiEvent& event);
    void renderMissionArea();
    // Calls "onEditorRender" on every object under "MissionGroup".
    void consoleRenderPass();

    bool mConsoleRendering = false;
    bool mRenderMissionArea = true;
    ColorI mMissionAreaFillColor = ColorI(255, 0, 0, 20);
    ColorI mMissionAreaFrameColor = ColorI(255, 0, 0, 128);
    ColorI mConsoleFrameColor = ColorI(255, 0, 0, 255);
    ColorI mConsoleFillColor = ColorI(255, 0, 0, 120);
    S32 mConsoleSphereLevel = 1;
    S32 mConsoleCircleSegments = 32;
    S32 mConsoleLineWidth = 1;
};
