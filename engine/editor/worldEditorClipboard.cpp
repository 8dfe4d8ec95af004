// The world editor's copy and paste of objects as script texts, and the placing of the
// selection by dropType.
#include "editor/worldEditor.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/memStream.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

#include <cstring>

namespace {

// Each copied object's text, its terminator included, fits a block of this size.
constexpr U32 CopyBlockBytes = 2048;
// A dropped object's vertical ray to the ground runs between these heights.
constexpr F32 GroundRayReach = 2000.0f;
constexpr F32 BelowCameraDrop = 15.0f;

const char ReturnPrefix[] = "return ";

} // namespace

void WorldEditor::copySelection() {
    mCopyBuffer.clear();
    for (U32 i = 0; i < mSelection->size(); ++i) {
        char block[CopyBlockBytes] = {};
        MemStream stream(CopyBlockBytes, block, false, true);
        stream.writeBytes(U32(std::strlen(ReturnPrefix)), ReturnPrefix);
        (*mSelection)[i]->writeAsScript(stream, 0, 0);
        // No room left for the terminator: the text did not fit.
        if (stream.tell() >= CopyBlockBytes) {
            mCopyBuffer.clear();
            return;
        }
        mCopyBuffer.emplace_back(block, stream.tell());
    }
}

void WorldEditor::pasteSelection() {
    SimObjectPtr<WorldEditor> self(this);
    if (!selectionLocked) {
        mSelection->clear();
    }
    const std::vector<std::string> blocks = mCopyBuffer;
    for (const std::string& text : blocks) {
        const char* result = Con::evaluateScript(text.c_str(), false, nullptr);
        if (!self) {
            return;
        }
        auto* object = dynamic_cast<SceneObject*>(Sim::lookupObject(result));
        if (object && !selectionLocked) {
            mSelection->add(object);
        }
    }
    dropSelection();
    if (mSelection->size() > 0 && hasMethod("onClick")) {
        callRedirect("onClick", (*mSelection)[0]);
    }
}

void WorldEditor::dropSelection() {
    if (mSelection->size() == 0) {
        return;
    }
    isDirty = true;
    const Point3F centre = selectionCentre();
    const Point3F& eye = cameraPosition;
    switch (dropType) {
    case AtOrigin:
        mSelection->offset(-centre);
        break;
    case AtCamera:
        mSelection->offset(eye - centre);
        break;
    case AtCameraRot: {
        mSelection->offset(eye - centre);
        Matrix44F rotation = cameraMatrix;
        rotation.setColumn(3, Point3F(0, 0, 0));
        mSelection->orientAll(rotation);
        break;
    }
    case BelowCamera:
        mSelection->offset(eye - centre - Point3F(0, 0, BelowCameraDrop));
        break;
    case ScreenCenter: {
        const Point2I corner = toCanvasPoint(Point2I(0, 0));
        const Point3F middle(F32(corner.x + getExtent().x / 2), F32(corner.y + getExtent().y / 2),
                             1.0f);
        Point3F far;
        unproject(middle, &far);
        EditorMouseEvent3D event;
        event.pos = eye;
        event.vec = far - eye;
        event.vec.normalizeIfLong();
        RayHitInfo hit;
        mSelection->offset(pick(event, &hit) ? hit.point - centre : eye - centre);
        break;
    }
    case ToGround:
        dropToGround();
        break;
    default:
        break;
    }
    updateClientTransforms();
}

// Each object goes to the terrain straight below or above it; one with no terrain there
// stays where it is.
void WorldEditor::dropToGround() {
    for (U32 i = 0; i < mSelection->size(); ++i) {
        SceneObject* object = (*mSelection)[i];
        const Point3F at = object->getPosition();
        RayHitInfo hit;
        if (!castRay(Point3F(at.x, at.y, -GroundRayReach), Point3F(at.x, at.y, GroundRayReach),
                     TerrainObjectType, boundingBoxCollision, false, &hit)) {
            continue;
        }
        Matrix44F transform = object->getTransform();
        transform.setColumn(3, hit.point);
        object->setTransform(transform);
    }
    mSelection->invalidateCentroid();
}
