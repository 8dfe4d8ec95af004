// DFTextureAdvert: its field, the cell's update and rebinding, selection and drawing.
#include "game/net/adverts/dfTextureAdvert.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/objectTypes.h"

#include <cctype>

// Binds a screen to an engine object by name and keeps that name in step between the field, the
// cell and the ghosts. A changed field on the server marks DFCellMask; the ghost unpacks the cell
// and rebinds it. Each frame renderImage hands the matrices to prepareDraw, which refreshes the
// picture, reports exposure and decides whether the quad is drawn.
IMPLEMENT_CO_NETOBJECT(DFTextureAdvert);

namespace {

// Null, empty and all-whitespace texts count as blank. The cast is needed because isspace is
// undefined for negative char values.
bool isBlank(const char* text) {
    for (; text && *text; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text))) {
            return false;
        }
    }
    return true;
}

} // namespace

DFTextureAdvert::DFTextureAdvert() {
    mCell = &mDFCell;
    mTextureCell = &mDFCell;
}

void DFTextureAdvert::registerFields() {
    Parent::registerFields();
    beginFieldGroup("DFTextureAdvert");
    declareScalarField("DFobjectName", TypeString, Offset(mObjectNameField, DFTextureAdvert));
    endFieldGroup("DFTextureAdvert");
}

bool DFTextureAdvert::onAdd() {
    // A ghost takes the name from its cell, which unpacking filled; on the server the field is the
    // source. This comes before the parent's onAdd, which binds a ghost's cell.
    if (isGhost()) {
        mObjectNameField = internString(mDFCell.getObjectName());
    }
    mDFCell.setObjectName(mObjectNameField);
    if (!Parent::onAdd()) {
        return false;
    }
    if (isGhost() && !isBlank(mDFCell.getLinkURL())) {
        addTypeMask(AdvertObjectType);
    }
    return true;
}

void DFTextureAdvert::onStaticModified(StringTableEntry fieldName) {
    Parent::onStaticModified(fieldName);
    // A blank name is ignored, so the cell keeps its last one, and a name equal to the cell's
    // sends nothing.
    if (isGhost() || stringCompareNoCase(fieldName, "DFobjectName") != 0 || isBlank(mObjectNameField) ||
        stringCompare(mDFCell.getObjectName(), mObjectNameField) == 0) {
        return;
    }
    mDFCell.setObjectName(mObjectNameField);
    markDirty(DFCellMask);
}

U32 DFTextureAdvert::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retained = Parent::packUpdate(connection, mask, stream);
    // The first bit says that nothing more follows. Mask 0x40 writes false, true and the cell;
    // 0x10 writes false, false, the parent having sent the cell; any mask with 0x20 writes a
    // single true.
    if (!stream->writeBool((mask & SuppressMask) != 0)) {
        if (stream->writeBool((mask & DFCellMask) != 0)) {
            mDFCell.pack(stream);
        }
    }
    return retained;
}

void DFTextureAdvert::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->readBool() || !stream->readBool()) {
        return;
    }
    mDFCell.unpack(stream);
    rebind();
}

// Before registration the name is only kept: registration binds it.
void DFTextureAdvert::rebind() {
    // The name is interned first because the cell is unbound and reset before it gets the name
    // back.
    const StringTableEntry name = internString(mDFCell.getObjectName());
    mObjectNameField = name;
    if (!isProperlyAdded()) {
        return;
    }
    // Dropped first, so that a new advert without a link does not stay selectable because of the
    // old one.
    removeTypeMask(AdvertObjectType);
    mDFCell.DFUninit();
    mDFCell.reset();
    mDFCell.setObjectName(name);
    if (mDFCell.DFInit()) {
        reloadTexture();
    }
    if (!isBlank(mDFCell.getLinkURL())) {
        addTypeMask(AdvertObjectType);
    }
}

bool DFTextureAdvert::hidesDefault() const {
    return mDFCell.showsDefault() && !DFManager::sDebugMode && !DFManager::sShowDefaults;
}

bool DFTextureAdvert::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    if ((!DFManager::sEnabled && !DFManager::sDebugMode) || hidesDefault()) {
        return false;
    }
    return Parent::testRay(start, end, info);
}

bool DFTextureAdvert::prepareDraw(const Matrix44F& camera, const Matrix44F& worldToCamera,
                                  const Matrix44F& projection) {
    const bool ownTexture = !mTextureHandle.isNull();
    if (!DFManager::sEnabled && !DFManager::sDebugMode && !ownTexture) {
        return false;
    }
    const bool ready = mDFCell.isReady();
    DFEngineObject* object = mDFCell.getEngineObject();
    if (ready && object->changed()) {
        reloadTexture();
    }
    const F32 size = screenCoverage(worldToCamera, projection);
    const F32 angle = viewAngleFactor(camera);
    if (ready) {
        // Exposure goes out as a percentage and in degrees: a coverage of 0.25 is reported as 25.
        const F32 exposure[2] = {size * 100.0f, angle * Math::RadiansToDegrees};
        object->report(DFEngineEvents::Exposure, exposure);
    }
    mTint = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    if (DFManager::sDebugMode) {
        if (ready) {
            F32 metrics[8] = {};
            object->getMetrics(metrics);
            Con::logDebug("0x%8X %-30s - cur frame size: %7.3f", U32(uintptr_t(&mDFCell)),
                          mDFCell.getObjectName(), metrics[1]);
            Con::logDebug("0x%8X %-30s - cur angle     : %7.3f", U32(uintptr_t(&mDFCell)),
                          mDFCell.getObjectName(), metrics[2]);
        }
        // In debug mode the tint runs from red to green as the view improves. Coverage 0.5 at 45
        // degrees gives e = 0.5 * (1 - 0.5) = 0.25, so red 0.75 and green 0.25, before the dimming
        // below.
        const F32 e = size * (1.0f - angle * 2.0f / 3.14159265f);
        mTint = ColorF(1.0f - e, e, 0.0f, 1.0f);
    }
    if (getHighlighted()) {
        mTint.alpha = 1.0f;
    } else {
        mTint = ColorF(mTint.red * 0.9f, mTint.green * 0.9f, mTint.blue * 0.9f, 0.9f);
    }
    // Decided last, so a ready cell whose default picture is hidden has still reported its
    // exposure.
    return !hidesDefault();
}

void DFTextureAdvert::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->objectZoneExtent(this);
    F32 columns[16];
    glGetFloatv(GL_PROJECTION_MATRIX, columns);
    Matrix44F projection;
    for (U32 row = 0; row < 4; ++row) {
        for (U32 column = 0; column < 4; ++column) {
            // GL stores matrices by column, so row 0, column 3 is read from index 12.
            projection(row, column) = columns[column * 4 + row];
        }
    }
    glMatrixMode(GL_MODELVIEW);
    if (prepareDraw(pass->cameraToWorld(), pass->worldToCamera(), projection)) {
        drawQuad();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void DFTextureAdvert::onSelect() {
    if (mDFCell.isReady()) {
        mDFCell.getEngineObject()->report(DFEngineEvents::Selected, nullptr);
    }
}
