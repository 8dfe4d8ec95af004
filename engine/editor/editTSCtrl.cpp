// EditTSCtrl's camera, frame and mouse: the camera of the client's connection, the scene with
// the mission area and the script overlays, and each GUI mouse event as a ray for the editors.
#include "editor/editTSCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "dgl/draw2D.h"
#include "game/gameConnection.h"
#include "gui/guiCanvas.h"
#include "gui/guiControlProfile.h"
#include "lighting/lightingUtilities.h"
#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "platform/platformInput.h"
#include "sceneGraph/sceneGraph.h"

#include <algorithm>
#include <vector>

// Joins the connection's camera, the drawing of the world and the mouse into one view that editors
// extend through virtual hooks. queryCamera stores the camera in statics shared by all views of
// this class; make3DEvent later starts its rays from that stored position, so a ray is only
// meaningful once a camera has been queried. drawWorld layers the scene, the mission area, the
// script overlays and the subclass's own drawing, in that order. The mouse handlers convert the
// GUI event and forward it to the matching 3-D hook.
IMPLEMENT_CONOBJECT(EditTSCtrl);

Matrix44F EditTSCtrl::cameraMatrix;
Point3F EditTSCtrl::cameraPosition;
F32 EditTSCtrl::smVisibleDistance = 2100.0f;

namespace {

constexpr F32 CameraStepSeconds = 0.032f;
constexpr F32 NearPlane = 0.1f;
constexpr F32 LeastFarPlane = 50.0f;

// Flags reach the script callback as these words, not as 1 and 0.
const char* boolText(bool on) {
    return on ? "true" : "false";
}

} // namespace

void EditTSCtrl::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Mission Area");
    declareScalarField("renderMissionArea", TypeBool, Offset(mRenderMissionArea, EditTSCtrl));
    declareScalarField("missionAreaFillColor", TypeColorI,
                       Offset(mMissionAreaFillColor, EditTSCtrl));
    declareScalarField("missionAreaFrameColor", TypeColorI,
                       Offset(mMissionAreaFrameColor, EditTSCtrl));
    endFieldGroup("Mission Area");
    beginFieldGroup("Misc");
    declareScalarField("consoleFrameColor", TypeColorI, Offset(mConsoleFrameColor, EditTSCtrl));
    declareScalarField("consoleFillColor", TypeColorI, Offset(mConsoleFillColor, EditTSCtrl));
    declareScalarField("consoleSphereLevel", TypeS32, Offset(mConsoleSphereLevel, EditTSCtrl));
    declareScalarField("consoleCircleSegments", TypeS32,
                       Offset(mConsoleCircleSegments, EditTSCtrl));
    declareScalarField("consoleLineWidth", TypeS32, Offset(mConsoleLineWidth, EditTSCtrl));
    endFieldGroup("Misc");
}

void EditTSCtrl::registerGlobals() {
    Parent::registerGlobals();
    // Bound to the variable itself, so a changed preference takes effect at the next queryCamera.
    Con::bindNativeVariable("pref::Editor::visibleDistance", TypeF32, &smVisibleDistance);
}

bool EditTSCtrl::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    setModStaticFields(true);
    return true;
}

// ---- Camera and frame ----------------------------------------------------------------------

bool EditTSCtrl::queryCamera(CameraQuery* query) {
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (!connection || !connection->getControlCameraTransform(CameraStepSeconds,
                                                              &query->cameraMatrix)) {
        // The static camera keeps its last values here, so rays continue from the previous
        // position.
        return false;
    }
    query->object = nullptr;
    query->nearPlane = NearPlane;
    // The preference cannot pull the far plane in too close: 10 gives 50, while the default of
    // 2100 passes unchanged.
    query->farPlane = std::max(smVisibleDistance, LeastFarPlane);
    // A quarter turn in radians, that is 90 degrees.
    query->fov = Math::HalfPi;
    // Kept beyond this query because mouse events arrive outside it and need the same viewpoint.
    // Column 3 holds the translation.
    cameraMatrix = query->cameraMatrix;
    cameraMatrix.getColumn(3, cameraPosition);
    // Relighting while editing is limited to the region around this camera.
    setRelightFilterCentre(cameraPosition);
    return true;
}

void EditTSCtrl::render(const Point2I& offset, const RectI& updateRect) {
    reportGuiStatus();
    Parent::render(offset, updateRect);
}

void EditTSCtrl::drawWorld(const RectI& updateRect) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Clears depth alone, so colour already on the screen stays.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    // Without a client scene the overlays and the editor's own drawing still run.
    if (gClientSceneGraph) {
        gClientSceneGraph->renderView(~0u);
    }
    // Follows the scene so that the translucent walls blend over what is already drawn.
    if (mRenderMissionArea) {
        renderMissionArea();
    }
    // consoleRenderPass may return at once when there is no "MissionGroup", so depth testing is
    // switched off here for renderEditorScene. When the pass does run to its end, it turns the
    // test on for itself and off again.
    glDisable(GL_DEPTH_TEST);
    consoleRenderPass();
    renderEditorScene(updateRect);
    Draw2D::setViewArea(updateRect);
}

void EditTSCtrl::consoleRenderPass() {
    SimSet* mission = dynamic_cast<SimSet*>(Sim::lookupObject("MissionGroup"));
    if (!mission) {
        return;
    }
    SimObjectPtr<EditTSCtrl> self(this);
    // isConsoleRendering reports this flag, which marks the only time the script drawing methods
    // are meant to be used.
    mConsoleRendering = true;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Passed to the callbacks so that they can address this control. Being a named local, the text
    // outlives all the calls below.
    const Con::NumberText id{U32(getId())};
    // Weak pointers: a callback may delete objects of the group.
    std::vector<SimObjectPtr<SimObject>> objects;
    // The list is complete before the first callback, so objects added by a callback wait for the
    // next frame.
    for (SimSetTreeIterator walk(mission); walk.current(); walk.advance()) {
        objects.push_back(SimObjectPtr<SimObject>(walk.current()));
    }
    for (SimObjectPtr<SimObject>& object : objects) {
        // A callback may delete this control as well; after that no member may be touched.
        if (!self) {
            return;
        }
        if (object) {
            // The count of 4 covers the method name and its three arguments.
            Con::executeObjectMethod(object, 4, "onEditorRender", id.text,
                                     boolText(object->getFlags() & SimObject::Selected),
                                     boolText(object->getFlags() & SimObject::Expanded));
        }
    }
    glDisable(GL_DEPTH_TEST);
    mConsoleRendering = false;
}

// ---- Mouse ---------------------------------------------------------------------------------

const EditorMouseEvent3D& EditTSCtrl::make3DEvent(const GuiEvent& event) {
    mLastMouseEvent3D.ascii = event.ascii;
    mLastMouseEvent3D.modifier = event.modifier;
    mLastMouseEvent3D.keyCode = event.keyCode;
    mLastMouseEvent3D.mousePoint = event.mousePoint;
    mLastMouseEvent3D.mouseClickCount = event.mouseClickCount;
    Point3F world;
    // Depth 1 is the far end of GL's default depth range, so this is the farthest world point
    // under the mouse. With the camera at (0, 0, 10) and that point at (0, 2100, 10), the
    // direction becomes (0, 1, 0).
    unproject(Point3F(F32(event.mousePoint.x), F32(event.mousePoint.y), 1.0f), &world);
    Point3F direction = world - cameraPosition;
    direction.normalize();
    mLastMouseEvent3D.vec = direction;
    mLastMouseEvent3D.pos = cameraPosition;
    // Refers to the member that the next event overwrites, cursor queries included; a hook that
    // needs the ray later must copy it.
    return mLastMouseEvent3D;
}

void EditTSCtrl::onMouseUp(const GuiEvent& event) {
    mouseUp3D(make3DEvent(event));
}

void EditTSCtrl::onMouseDown(const GuiEvent& event) {
    mouseDown3D(make3DEvent(event));
}

void EditTSCtrl::onMouseMove(const GuiEvent& event) {
    mouseMove3D(make3DEvent(event));
}

void EditTSCtrl::onMouseDragged(const GuiEvent& event) {
    mouseDragged3D(make3DEvent(event));
}

void EditTSCtrl::onMouseEnter(const GuiEvent& event) {
    mouseEnter3D(make3DEvent(event));
}

void EditTSCtrl::onMouseLeave(const GuiEvent& event) {
    mouseLeave3D(make3DEvent(event));
}

void EditTSCtrl::onRightMouseDown(const GuiEvent& event) {
    // The hook below may delete this control, so the profile is read only if the weak pointer
    // still holds.
    SimObjectPtr<EditTSCtrl> self(this);
    rightMouseDown3D(make3DEvent(event));
    GuiControlProfile* profile = self ? getProfile() : nullptr;
    // A profile that cannot take key focus gets the 3-D event only: no mouse lock, no hidden
    // cursor, no keyboard focus.
    if (!profile || !profile->canKeyFocus) {
        return;
    }
    applyMouseLock(true);
    if (GuiCanvas* canvas = getRoot()) {
        canvas->setCursorEnabled(false);
    }
    becomeFirstResponder(false);
}

void EditTSCtrl::onRightMouseUp(const GuiEvent& event) {
    rightMouseUp3D(make3DEvent(event));
}

void EditTSCtrl::onRightMouseDragged(const GuiEvent& event) {
    rightMouseDragged3D(make3DEvent(event));
}

void EditTSCtrl::queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) {
    cursorQuery3D(make3DEvent(event), cursor, showCursor);
}

bool EditTSCtrl::onInputEvent(const InputEvent& event) {
    // The release of the right button ends the lock its press took.
    if (event.deviceType == InputEvent::MouseDevice && event.objType == InputEvent::ButtonObject &&
        event.action == InputEvent::Break && event.objInst == InputEvent::Button0 + 1) {
        // Undone here and not in onRightMouseUp, and without checking whether the press took the
        // lock, so a release shows the cursor again in either case.
        applyMouseLock(false);
        if (GuiCanvas* canvas = getRoot()) {
            canvas->setCursorEnabled(true);
        }
    }
    // Reported as not handled even for that release, so the event remains available to others.
    return false;
}
