// RigidShape: the debug picture drawn over the shape while "GameBase::boundingBox" is set:
// the centre of mass, each contact of the last sub-step with its normal, and the shape's
// collision polygons inside its world box.
#include "game/rigidShape.h"

#include "collision/clippedPolyList.h"
#include "collision/convexSweepHelpers.h"
#include "dgl/draw2D.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"

namespace {
const F32 CentreHalfSize = 0.1f;
const F32 ContactHalfSize = 0.05f;
const F32 NormalLength = 0.05f;
} // namespace

void RigidShape::drawShape(SceneRenderPass* pass, SceneRenderImage* image) {
    Parent::drawShape(pass, image);
    if (smShowBoundingBox) {
        drawCollisionDebug();
    }
}

void RigidShape::drawCollisionDebug() {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    glColor3f(1.0f, 1.0f, 1.0f);
    const Point3F centre = mRigidData ? mRigidData->massCenter : Point3F();
    drawWireBox(Point3F(CentreHalfSize, CentreHalfSize, CentreHalfSize), centre);
    glPopMatrix();

    for (S32 i = 0; i < mCollisionList.count; ++i) {
        const Collision& contact = mCollisionList.records[i];
        glColor3f(0.0f, 0.0f, 1.0f);
        drawWireBox(Point3F(ContactHalfSize, ContactHalfSize, ContactHalfSize), contact.point);
        const Point3F tip = contact.point + contact.normal * NormalLength;
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex3f(contact.point.x, contact.point.y, contact.point.z);
        glVertex3f(tip.x, tip.y, tip.z);
        glEnd();
    }

    ClippedPolyList polygons;
    addBoxPlanes(polygons, getWorldBox());
    const Box3F& box = getWorldBox();
    emitPolygons(&polygons, box, box.center(), (box.max - box.center()).length());
    polygons.debugDraw();

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
