// The markers every scene object can draw: the selection ring and the bounding boxes. They
// live with the render pass, whose zone-limited projection the ring is drawn under.
#include "console/simEvent.h"
#include "dgl/draw2D.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/sceneObject.h"

void SceneObject::renderSelectionMarker(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->objectZoneExtent(this);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Box3F& box = getScaledObjBox();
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

void SceneObject::renderBoundingBoxes(SceneRenderPass*, SceneRenderImage*) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);

    const Box3F& world = getWorldBox();
    glLineWidth(1.0f);
    glColor4f(0.0f, 1.0f, 1.0f, 0.3f);
    drawWireBox(world.extents() * 0.5f, world.center());

    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getTransform());
    const Box3F& box = getScaledObjBox();
    glLineWidth(4.0f);
    glColor4f(0.8f, 1.0f, 0.0f, 0.5f);
    drawWireBox(box.extents() * 0.5f, box.center());
    glPopMatrix();

    glDisable(GL_BLEND);
    glLineWidth(1.0f);
}
