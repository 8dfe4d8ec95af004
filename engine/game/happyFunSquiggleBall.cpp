// HappyFunSquiggleBall: adding, its placement in every update, the rim and its drawing.
#include "game/happyFunSquiggleBall.h"

#include "console/simEvent.h"
#include "core/bitStream.h"
#include "dgl/viewGL.h"
#include "math/mMatrix.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cmath>

// Keeps a disc in the world and redraws its undulating rim from simulation time, so no rim data
// crosses the network. Placement goes from packUpdate to unpackUpdate whole, whatever the mask
// says. For drawing, queueRenderImages hands the pass an image, renderImage guards the projection
// and viewport, and renderObject calls computeRim before it emits the vertices. The rim buffer is
// sized once in the constructor and overwritten at each draw.
IMPLEMENT_CO_NETOBJECT(HappyFunSquiggleBall);

HappyFunSquiggleBall::HappyFunSquiggleBall() {
    mRim.setSize(RimPointCount);
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    addTypeMask(StaticObjectType | StaticShapeObjectType | StaticRenderedObjectType);
    setNetFlags(Ghostable);
}

void HappyFunSquiggleBall::registerFields() {
    Parent::registerFields();
    beginFieldGroup("HappyFunSquiggleBall");
    endFieldGroup("HappyFunSquiggleBall");
}

bool HappyFunSquiggleBall::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    addToWorld();
    return true;
}

void HappyFunSquiggleBall::onRemove() {
    onRemoveFromScene();
}

U32 HappyFunSquiggleBall::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // The mask is not consulted, so transform and scale are in every update, and unpackUpdate must
    // read them in this same order.
    writeMatrix(*stream, getTransform());
    const Point3F& scale = getScale();
    stream->writePoint3F(scale);
    return retry;
}

void HappyFunSquiggleBall::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    Matrix44F transform;
    Point3F scale;
    readMatrix(*stream, transform);
    stream->readPoint3F(&scale);
    // Both values are read into locals and applied only after this check, so a short update cannot
    // place the disc by half-read numbers.
    if (stream->hasError()) {
        NetConnection::setPacketError("HappyFunSquiggleBall::unpackUpdate: short update");
        return;
    }
    setScale(scale);
    setTransform(transform);
}

void HappyFunSquiggleBall::computeRim(U32 timeMs) {
    // The factor is 2 pi / 1000, one turn per 1000 ms. At 250 ms c is about 1.571 and the second
    // phase about -2.670, so the first point has r = 1 + 0.3 - 0.045, about 1.255, and lies at
    // (1.255, 0, 0).
    const F32 c = F32(timeMs) * 0.006283186f;
    const F32 step = 6.2831853f / F32(mRim.size());
    // The angle and both phases advance by sums, in single precision.
    F32 angle = 0.0f;
    F32 first = c;
    F32 second = -1.7f * c;
    // The points stop one step short of a full turn, so the first is not repeated and the drawing
    // has to close the shape. The radius stays within 0.6 to 1.4.
    for (Point3F& point : mRim) {
        const F32 r = 1.0f + 0.3f * std::sin(first) + 0.1f * std::sin(second);
        point = Point3F(r * std::cos(angle), 0.0f, r * std::sin(angle));
        angle += step;
        // Whole multiples of the angle, 5 here and 23 below, bring both waves back to their
        // starting phase after one turn. A fractional multiple would leave a jump between the last
        // point and the first.
        first += 5.0f * step;
        second += 23.0f * step;
    }
}

bool HappyFunSquiggleBall::queueRenderImages(SceneRenderPass* pass, U32, U32, bool) {
    auto* image = new SceneRenderImage;
    image->obj = this;
    // The disc is drawn with alpha blending, so it is queued as translucent, with a sort point set
    // for it.
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    pass->setImageSortPoint(this, image);
    pass->queueImage(image);
    return false;
}

void HappyFunSquiggleBall::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    // Viewport and projection are saved before objectZoneExtent and restored after the drawing, so
    // whatever it sets for this object does not reach later images.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->objectZoneExtent(this);
    renderObject(pass);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void HappyFunSquiggleBall::renderObject(SceneRenderPass*) {
    computeRim(Sim::currentTime());
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    // Scaling comes after the object's transform in the matrix product, so it acts on the rim
    // first, along the object's own axes.
    glScalef(scale.x, scale.y, scale.z);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2.0f);
    glColor4f(0.8f, 1.0f, 0.0f, 0.7f);
    glBegin(GL_LINE_LOOP);
    for (const Point3F& point : mRim) {
        glVertex3f(point.x, point.y, point.z);
    }
    glEnd();
    glColor4f(0.8f, 1.0f, 0.5f, 0.3f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(0.0f, 0.0f, 0.0f);
    for (const Point3F& point : mRim) {
        glVertex3f(point.x, point.y, point.z);
    }
    // A fan does not close itself as the line loop above does, so the first rim point is given
    // again to fill the last wedge.
    glVertex3f(mRim[0].x, mRim[0].y, mRim[0].z);
    glEnd();
    glDisable(GL_BLEND);
    glLineWidth(1.0f);
    glPopMatrix();
}
