// ShapeBase: where mount points, mounted images and their muzzles sit in the world, plain
// and as drawn, and the repair point AI aims at.
#include "game/shapeBase.h"

#include "core/stringTable.h"
#include "math/mathBackend.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// The mount node's current transform with its translation scaled by the object's scale,
// and (render twin) its three axes too; false when the shape has no such mount node.
bool ShapeBase::scaledMountNodeTransform(U32 mountPoint, bool scaleAxes, Matrix44F& out) const {
    if (mountPoint >= ShapeBaseData::MountPointCount || !mShapeData || !mShapeInstance) {
        return false;
    }
    const S32 node = mShapeData->mountPointNode[mountPoint];
    if (node < 0 || U32(node) >= mShapeInstance->nodeTransforms.size()) {
        return false;
    }
    out = mShapeInstance->nodeTransforms[U32(node)];
    const Point3F& scale = getScale();
    const F32 factors[3] = {scale.x, scale.y, scale.z};
    for (U32 row = 0; row < 3; ++row) {
        out(row, 3) *= factors[row];
        for (U32 column = 0; scaleAxes && column < 3; ++column) {
            out(row, column) *= factors[column];
        }
    }
    return true;
}

void ShapeBase::getMountTransform(U32 mountPoint, Matrix44F* out) {
    Matrix44F node;
    if (!scaledMountNodeTransform(mountPoint, false, node)) {
        *out = getTransform();
        return;
    }
    MathBackend::matrixMultiply(getTransform(), node, *out);
}

void ShapeBase::getRenderMountTransform(U32 mountPoint, Matrix44F* transform) {
    Matrix44F node;
    if (!scaledMountNodeTransform(mountPoint, true, node)) {
        *transform = getRenderTransform();
        return;
    }
    MathBackend::matrixMultiply(getRenderTransform(), node, *transform);
}

Point3F ShapeBase::getAIRepairPoint() {
    Point3F point(0.0f, 0.0f, 0.0f);
    if (mShapeData && mShapeData->mountPointNode[AIRepairMountNode] >= 0) {
        Matrix44F mount;
        getMountTransform(AIRepairMountNode, &mount);
        mount.getColumn(3, point);
    }
    return point;
}

void ShapeBase::getRetractionTransform(U32 slot, Matrix44F* transform) {
    getMountTransform(slot, transform);
}
void ShapeBase::getMuzzleTransform(U32 slot, Matrix44F* transform) {
    getMountTransform(slot, transform);
}
void ShapeBase::getImageTransform(U32 slot, Matrix44F* transform) {
    getMountTransform(slot, transform);
}
void ShapeBase::getImageTransform(U32 slot, S32 node, Matrix44F* transform) {
    getImageTransform(slot, transform);
}
void ShapeBase::getImageTransform(U32 slot, StringTableEntry nodeName, Matrix44F* transform) {
    getImageTransform(slot, transform);
}
S32 ShapeBase::findImageNode(U32 slot, const char* nodeName) const {
    const ShapeBaseImageData* image = slot < MaxMountedImages ? getMountedImage(slot) : nullptr;
    const TSShape* shape = image ? image->shape() : nullptr;
    if (!shape || !nodeName || !nodeName[0]) {
        return -1;
    }
    const S32 name = shape->indexOfName(internString(nodeName));
    return name < 0 ? -1 : shape->indexOfNode(name);
}
void ShapeBase::getImageNodeTransform(U32 slot, S32 node, Matrix44F* transform) {
    if (slot >= MaxMountedImages || !getMountedImage(slot)) {
        *transform = getTransform();
    } else if (node < 0) {
        getImageTransform(slot, transform);
    } else {
        getImageTransform(slot, node, transform);
    }
}
void ShapeBase::getRenderRetractionTransform(U32 slot, Matrix44F* transform) {
    getRenderMountTransform(slot, transform);
}
void ShapeBase::getRenderMuzzleTransform(U32 slot, Matrix44F* transform) {
    getRenderMountTransform(slot, transform);
}
void ShapeBase::getRenderImageTransform(U32 slot, Matrix44F* transform) {
    getRenderMountTransform(slot, transform);
}
void ShapeBase::getRenderImageTransform(U32 slot, S32 node, Matrix44F* transform) {
    getRenderImageTransform(slot, transform);
}
void ShapeBase::getRenderImageTransform(U32 slot, StringTableEntry nodeName, Matrix44F* transform) {
    getRenderImageTransform(slot, transform);
}
void ShapeBase::getMuzzleVector(U32 slot, Point3F* vector) {
    Matrix44F muzzle;
    getMuzzleTransform(slot, &muzzle);
    muzzle.getColumn(1, *vector);
}
void ShapeBase::getRenderMuzzleVector(U32 slot, Point3F* vector) {
    Matrix44F muzzle;
    getRenderMuzzleTransform(slot, &muzzle);
    muzzle.getColumn(1, *vector);
}
void ShapeBase::getRenderMuzzlePoint(U32 slot, Point3F* point) {
    Matrix44F muzzle;
    getRenderMuzzleTransform(slot, &muzzle);
    muzzle.getColumn(3, *point);
}
