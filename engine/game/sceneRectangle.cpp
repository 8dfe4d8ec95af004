// The unit rectangle of occluders and zone boxes: placement in updates and drawing.
#include "game/sceneRectangle.h"

#include "core/bitStream.h"
#include "dgl/viewGL.h"
#include "interior/interior.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"

namespace SceneRectangle {

// Three corners fix the rectangle; draw derives the fourth from them.
const Point3F Corners[3] = {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 0, 1)};

// The box reaches from y = -1 to y = 0, so it has depth although the rectangle itself is flat at y
// = 0. It is built on the first call, which keeps it independent of the order of static
// initialization.
const Box3F& objectBox() {
    static const Box3F box(Point3F(0, -1, 0), Point3F(1, 0, 1));
    return box;
}

// The flag is written even when the placement is unchanged, because unpackPlacement always reads
// it first. The order of transform and scale must match there.
void packPlacement(SceneObject* object, U32 mask, BitStream* stream) {
    if (stream->writeBool((mask & PlacementMask) != 0)) {
        stream->writeTransformQuat(object->getTransform());
        const Point3F& scale = object->getScale();
        stream->writePoint3F(scale);
    }
}

bool unpackPlacement(SceneObject* object, BitStream* stream) {
    // A clear flag means the placement has not changed, which is a success and not an error.
    if (!stream->readBool()) {
        return true;
    }
    Matrix44F transform;
    stream->readTransformQuat(transform);
    Point3F scale;
    stream->readPoint3F(&scale);
    // The error test stands after both reads and before either setter, so a cut block leaves the
    // object where it was.
    if (stream->hasError()) {
        return false;
    }
    object->setScale(scale);
    object->setTransform(transform);
    return true;
}

bool isShown() {
    const S32 mode = Interior::smRenderMode;
    return NetObject::isEditorActive() || mode == 1 || mode == 7 || mode == 17;
}

void queueImage(SceneObject* object, SceneRenderPass* pass) {
    auto* image = new SceneRenderImage;
    image->obj = object;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    // The sort point is filled in before the image is queued; nothing here deletes the image
    // afterwards.
    pass->setImageSortPoint(object, image);
    pass->queueImage(image);
}

void draw(SceneObject* object, SceneRenderPass* pass) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    pass->objectZoneExtent(object);
    // OpenGL applies the last matrix first: the unit corners are scaled in object space, then
    // moved and turned into the world.
    ViewGL::multiplyCurrentMatrix(object->getRenderTransform());
    const Point3F& scale = object->getScale();
    glScalef(scale.x, scale.y, scale.z);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without culling the rectangle can be seen from both sides.
    glDisable(GL_CULL_FACE);
    // Depth writes are off so that this translucent surface does not hide what is drawn behind it
    // later.
    glDepthMask(GL_FALSE);
    glColor4f(1.0f, 0.0f, 0.0f, 0.4f);
    // (1, 0, 0) + (0, 0, 1) - (0, 0, 0) gives (1, 0, 1).
    const Point3F fourth = Corners[1] + Corners[2] - Corners[0];
    glBegin(GL_TRIANGLES);
    glVertex3f(Corners[0].x, Corners[0].y, Corners[0].z);
    glVertex3f(Corners[1].x, Corners[1].y, Corners[1].z);
    glVertex3f(Corners[2].x, Corners[2].y, Corners[2].z);
    // The second triangle shares the edge between corners 1 and 2 and winds the same way as the
    // first.
    glVertex3f(Corners[1].x, Corners[1].y, Corners[1].z);
    glVertex3f(fourth.x, fourth.y, fourth.z);
    glVertex3f(Corners[2].x, Corners[2].y, Corners[2].z);
    glEnd();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace SceneRectangle
