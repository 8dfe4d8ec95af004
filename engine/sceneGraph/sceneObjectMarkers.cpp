// The markers every scene object can draw: the selection ring and the bounding boxes. They
// live with the render pass, whose zone-limited projection the ring is drawn under, and are
// installed into the scene objects by a registration record.
#include "console/simEvent.h"
#include "dgl/draw2D.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/sceneObject.h"

namespace {

void drawSelectionRing(SceneObject& object, SceneRenderPass* pass) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->objectZoneExtent(&object);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(object.getRenderTransform());
    const Box3F& box = object.getScaledObjBox();
    const Point3F centre = box.center();
    glTranslatef(centre.x, centre.y, centre.z);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(2.0f);

    // The ring faces the camera: the rotation goes, the translation stays.
    Matrix44F modelView;
    ViewGL::readModelview(modelView);
    Point3F translation;
    modelView.getColumn(3, translation);
    Matrix44F facing;
    facing.setColumn(3, translation);
    ViewGL::replaceCurrentMatrix(facing);
    const F32 size = box.extents().length();
    glScalef(size, size, size);
    glScalef(0.5f, 0.5f, 0.5f);

    const F32 phase = F32(Sim::currentTime()) * 0.04f;
    glColor4f(0.8f, 0.9f, 0.6f, 0.8f);
    Draw2D::waveRing(0.02f, phase);
    glColor4f(0.0f, 0.4f, 0.3f, 0.1f);
    Draw2D::waveDisc(0.02f, phase);

    glLineWidth(1.0f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void drawBoxes(SceneObject& object) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);

    const Box3F& world = object.getWorldBox();
    glLineWidth(1.0f);
    glColor4f(0.0f, 1.0f, 1.0f, 0.3f);
    drawWireBox(world.extents() * 0.5f, world.center());

    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(object.getTransform());
    const Box3F& box = object.getScaledObjBox();
    glLineWidth(4.0f);
    glColor4f(0.8f, 1.0f, 0.0f, 0.5f);
    drawWireBox(box.extents() * 0.5f, box.center());
    glPopMatrix();

    glDisable(GL_BLEND);
    glLineWidth(1.0f);
}

class RenderPassMarkers final : public SceneObject::Markers {
public:
    void drawSelectionMarker(SceneObject& object, SceneRenderPass* pass) const override {
        drawSelectionRing(object, pass);
    }
    void drawBoundingBoxes(SceneObject& object) const override { drawBoxes(object); }
};

const RenderPassMarkers gRenderPassMarkers;

// A registration record: objects draw markers only once the program runs.
struct MarkersInstaller {
    MarkersInstaller() { SceneObject::setMarkers(&gRenderPassMarkers); }
} gMarkersInstaller;

} // namespace
