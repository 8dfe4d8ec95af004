// QuadRenderer: registration, the picture and colour, the network update and the ray test.
#include "game/av/quadRenderer.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <algorithm>

// Holds the state of a flat square screen, carries it from the server to the ghosts and tests rays
// against it. Setters on the server store a value and mark a mask bit; packUpdate() writes the
// marked groups, and unpackUpdate() applies them on the ghost through the same setters, which
// there load the picture instead of marking. The two update methods must keep the same order of
// fields.
IMPLEMENT_CO_NETOBJECT(QuadRenderer);

namespace {} // namespace

QuadRenderer::QuadRenderer() : mTextureFileName(internString("")) {
    addTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
    setNetFlags(Ghostable);
    // The box has no thickness in y; testRay() copes with that.
    mObjBox = Box3F(Point3F(-0.5f, 0.0f, -0.5f), Point3F(0.5f, 0.0f, 0.5f));
}

QuadRenderer::~QuadRenderer() = default;

void QuadRenderer::registerFields() {
    Parent::registerFields();
    beginFieldGroup("QuadRenderer");
    declareScalarField("textureFileName", TypeFilename, Offset(mTextureFileName, QuadRenderer));
    declareScalarField("colour", TypeColorF, Offset(mColour, QuadRenderer));
    endFieldGroup("QuadRenderer");
}

bool QuadRenderer::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The object box comes first because the world box is computed from it, and the object joins
    // the world only once both are set.
    setObjBox(Box3F(Point3F(-0.5f, 0.0f, -0.5f), Point3F(0.5f, 0.0f, 0.5f)));
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    addToWorld();
    return true;
}

void QuadRenderer::onRemove() {
    onRemoveFromScene();
}

void QuadRenderer::inspectPostApply() {
    Parent::inspectPostApply();
    // An edit may have touched any field, including those of base and derived classes, so every
    // bit is marked.
    markDirty(0xFFFFFFFFu);
}

void QuadRenderer::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    if (isServerObject()) {
        markDirty(TransformMask);
    }
}

void QuadRenderer::setTextureFile(const char* name) {
    mTextureFileName = internString(name);
    if (!isGhost()) {
        markDirty(PictureMask);
        return;
    }
    mTextureHandle.set(mTextureFileName, KindInterior, false);
    // Reset first, so that a picture without usable sizes does not keep the extents of the one
    // before. Otherwise they are the part of the texture the bitmap fills: 640 x 480 in 1024 x 512
    // gives 0.625 and 0.9375.
    mTexExtentU = 1.0f;
    mTexExtentV = 1.0f;
    if (const TextureEntry* entry = mTextureHandle.getEntry()) {
        if (entry->textureWidth && entry->textureHeight) {
            mTexExtentU = F32(entry->bitmapWidth) / F32(entry->textureWidth);
            mTexExtentV = F32(entry->bitmapHeight) / F32(entry->textureHeight);
        }
    }
}

void QuadRenderer::setColour(const ColorF& colour) {
    mColour = colour;
    if (isServerObject()) {
        markDirty(PictureMask);
    }
}

U32 QuadRenderer::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // The flag written is also the branch taken, so the reader knows whether the group follows.
    if (stream->writeBool((mask & TransformMask) != 0)) {
        writeMatrix(*stream, getTransform());
        stream->writePoint3F(getScale());
    }
    if (stream->writeBool((mask & PictureMask) != 0)) {
        stream->writeSizedString(mTextureFileName);
        stream->writeColorF(mColour);
    }
    return retry;
}

// Everything is read first: a cut update changes nothing.
void QuadRenderer::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError()) {
        return;
    }
    const bool hasTransform = stream->readBool();
    Matrix44F transform;
    Point3F scale(1.0f, 1.0f, 1.0f);
    if (hasTransform) {
        readMatrix(*stream, transform);
        stream->readPoint3F(&scale);
    }
    const bool hasPicture = stream->readBool();
    char name[Stream::SizedStringBufferSize] = {};
    ColorF colour = mColour;
    if (hasPicture) {
        stream->readSizedString(name);
        stream->readColorF(&colour);
    }
    if (stream->hasError()) {
        return;
    }
    if (hasTransform) {
        setScale(scale);
        setTransform(transform);
        // Drawing uses the render transform, so it is set as well for the square to appear at its
        // new place.
        applyRenderTransform(transform);
    }
    if (hasPicture) {
        setTextureFile(name);
        setColour(colour);
    }
}

// Clips the segment, as t from 0 to 1, against the box one axis at a time. The points are compared
// with mObjBox directly, so they must be in object space. From (0, -1, 0) to (0, 1, 0), x and z
// set no limit and y gives a = b = 0.5, a hit at t = 0.5. A miss leaves info untouched.
bool QuadRenderer::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    const F32 from[3] = {start.x, start.y, start.z};
    const F32 to[3] = {end.x, end.y, end.z};
    const F32 low[3] = {mObjBox.min.x, mObjBox.min.y, mObjBox.min.z};
    const F32 high[3] = {mObjBox.max.x, mObjBox.max.y, mObjBox.max.z};
    F32 enter = 0.0f;
    F32 leave = 1.0f;
    for (U32 axis = 0; axis < 3; ++axis) {
        const F32 delta = to[axis] - from[axis];
        // A segment parallel to this pair of faces would divide by zero; it either lies between
        // them and sets no limit, or misses.
        if (delta == 0.0f) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) {
                return false;
            }
            continue;
        }
        F32 a = (low[axis] - from[axis]) / delta;
        F32 b = (high[axis] - from[axis]) / delta;
        // A segment running towards lower values meets the high face first.
        if (a > b) {
            std::swap(a, b);
        }
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        // Equality must count as a hit, since in y the flat box gives enter equal to leave.
        if (enter > leave) {
            return false;
        }
    }
    info->t = enter;
    info->point = start + (end - start) * enter;
    // The normal is the square's +y side, whichever side the segment came from.
    Point3F normal(0.0f, 1.0f, 0.0f);
    getTransform().rotateVector(normal);
    info->normal = normal;
    info->object = this;
    info->surfaceIndex = 0;
    info->material = 0;
    return true;
}
