// TSStatic and TSDynamic: registration, adding and removal, the ghost update and the
// catalogue swatch.
#include "game/tsStatic.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/sceneDetail.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "interior/interiorInstance.h"
#include "lighting/shapeLighting.h"
#include "console/stringStack.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShapeInstance.h"

#include <cstdlib>
#include <cstring>

// Loads a named shape, places it in the world and keeps its ghosts in step with the server. The
// fields come from script or from unpackUpdate, and onAdd needs the shape name to be set by then,
// because it builds the bounds, the shape instance and the collision details from it. A swatch
// number passes through setActiveSku on both sides: a server marks it for sending, while a
// registered ghost retextures its instance. A number that arrives in an update is only noted as
// pending and is applied by cleanDirtyUnpackMasks.
IMPLEMENT_CO_NETOBJECT(TSStatic);
IMPLEMENT_CO_NETOBJECT(TSDynamic);

namespace {

// The activation range travels in tenths of a unit in 16 bits.
constexpr F32 RangeResolution = 10.0f;
// This is 6553.5, the largest range whose tenths still fit in 16 bits.
constexpr F32 MaxRange = 65535.0f / RangeResolution;

// A swatch refusal for the wardrobe log: the line, the object and the script call stack.
void logWardrobeError(const char* line, const char* description) {
    char stack[1024] = {};
    Con::callStackText(stack, sizeof(stack));
    Con::logErrorIn(Con::LogSystem::Wardrobe, "%s %s %s", line, description, stack);
}

// The format must contain exactly one integer conversion, as sku is the only argument passed to
// it.
void logSkuError(const char* format, S32 sku, const char* description) {
    char line[256];
    formatBuffer(line, sizeof(line), format, sku);
    logWardrobeError(line, description);
}

} // namespace

TSStatic::TSStatic() {
    setNetFlags(Ghostable | ScopeAlways);
    addTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType |
                StaticShadowCasterObjectType);
    // The entries stay at -1 until onAdd reaches findCollisionDetails.
    for (U32 i = 0; i < CollisionDetailCount; ++i) {
        mCollisionDetails[i] = -1;
        mLOSDetails[i] = -1;
    }
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
TSStatic::~TSStatic() = default;

void TSStatic::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Media");
    declareScalarField("shapeName", TypeFilename, Offset(mShapeName, TSStatic));
    endFieldGroup("Media");
    beginFieldGroup("Brackenloft");
    declareScalarField("advert", TypeBool, Offset(mAdvert, TSStatic));
    declareScalarField("activateRange", TypeF32, Offset(mActivateRange, TSStatic));
    endFieldGroup("Brackenloft");
    beginFieldGroup("Customize");
    // Goes through accessors rather than straight to the member, so that a script assignment runs
    // the checks and the sending in setActiveSku.
    declareAccessorField("activeSku", TypeS32, Offset(mActiveSku, TSStatic), setActiveSkuField,
                         getActiveSkuField);
    endFieldGroup("Customize");
    declareShapeLightingFields();
}

bool TSStatic::setActiveSkuField(ConsoleObject* object, const char* data) {
    // Text without a leading number becomes 0 in atoi, which removes the swatch. A refusal shows
    // only in the log, as the result is not passed on.
    static_cast<TSStatic*>(object)->setActiveSku(std::atoi(data));
    return false;
}

const char* TSStatic::getActiveSkuField(ConsoleObject* object, const char*) {
    const S32 sku = static_cast<TSStatic*>(object)->mActiveSku;
    return sku > 0 ? Con::intToReturnBuffer(sku) : "";
}

// ---- Life -----------------------------------------------------------------------------------

bool TSStatic::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (!mShapeName || !mShapeName[0]) {
        Con::logError("TSStatic::onAdd: no shape name!");
        return false;
    }
    Con::logDebug("Adding static object: %s", mShapeName);
    mShapeHandle.assign(ResManager::get() ? ResManager::get()->acquire(mShapeName, false, true)
                                          : nullptr);
    if (!shape()) {
        Con::logError("TSStatic::onAdd: unable to load shape: %s", mShapeName);
        return false;
    }
    mSortKey = stringTableHash(mShapeName);
    // The object box has to be known before the world box is computed from it, and both before
    // addToWorld at the end.
    setObjBox(shape()->bounds);
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    mShapeInstance.reset(new TSShapeInstance(mShapeHandle.getEntry(), isGhost()));
    // The detail works on a raw pointer to the instance, so the instance must outlive it; onRemove
    // resets the two in the opposite order.
    mShapeDetail.reset(new ShapeInstanceDetail(mShapeInstance.get()));
    findCollisionDetails();
    if (mAdvert) {
        Con::logErrorIn(Con::LogSystem::General, "Added Advert %5d \"%s\" \"%s\"", S32(getId()),
                        getObjectName() ? getObjectName() : "", mShapeName);
        addTypeMask(AdvertObjectType);
    }
    addToWorld();
    return true;
}

void TSStatic::onRemove() {
    // Collision data and the world entry go first, while the shape instance still exists, and the
    // parent's removal comes last.
    mConvexList.destroyChain();
    removeFromWorld();
    mShapeDetail.reset();
    mShapeInstance.reset();
    lightingProperties().clearShadows();
    Parent::onRemove();
}

// The shape's "Collision-%d" details with their convex data; rays test the same ones.
void TSStatic::findCollisionDetails() {
    shape()->findCollisionDetails(mShapeName);
    for (U32 i = 0; i < CollisionDetailCount; ++i) {
        mCollisionDetails[i] = shape()->collisionDetails[i];
        mLOSDetails[i] = mCollisionDetails[i];
    }
}

const char* TSStatic::debugString() {
    const char* text = Parent::debugString();
    char* buffer = debugTextBuffer();
    // The suffix is added only when the parent's text lies in the shared buffer, since it is
    // written in place after that text. A shape named "shapes/rock.dts" adds "-rock.dts".
    if (text == buffer) {
        const char* slash = mShapeName ? std::strrchr(mShapeName, '/') : nullptr;
        const char* file = slash ? slash + 1 : mShapeName && mShapeName[0] ? mShapeName : nullptr;
        const U32 length = stringLength(buffer);
        formatBuffer(buffer + length, DebugTextSize - length, "-%s", file ? file : "(no file)");
    }
    return buffer;
}

// ---- Switches and swatch -----------------------------------------------------------------

void TSStatic::setAmOn(bool on) {
    mAmOn = on;
    if (isServerObject()) {
        // The switch itself travels in each update whatever the mask says, so any dirty bit would
        // carry it; this mask also has the swatch sent again.
        markDirty(~U32(LightingMask));
    }
}

bool TSStatic::setActiveSku(S32 sku) {
    SkuItem* item = nullptr;
    if (sku != 0) {
        const SkuManager* manager = SkuManager::instance();
        item = manager ? manager->findBySkuNumber(sku) : nullptr;
        // Only a positive number must be in the catalogue. Zero skips the lookup, and a negative
        // number that is not found goes on without an item, which later restores the shape's own
        // texture.
        if (!item && sku > 0) {
            logSkuError("TSStatic::setActiveSku(%d) - invalid sku: unknown.", sku, debugString());
            return false;
        }
        if (item && item->textureNames().size() != 1) {
            logSkuError("TSStatic::setActiveSku(%d) - invalid sku: wrong number of "
                        "textures.",
                        sku, debugString());
            return false;
        }
    }
    mActiveSku = sku;
    if (isServerObject()) {
        // The number has been stored by now, so a scope-always object keeps it and the call
        // returns true, but the object is not marked dirty for it.
        if (isScopeAlways()) {
            logSkuError("TSStatic::setActiveSku(%d) - cannot set on ghostAlways object: "
                        "invalidates mission cache!",
                        sku, debugString());
        } else {
            markDirty(SkuMask);
        }
    } else if (isProperlyAdded()) {
        // Before registration only the number is kept, because the shape instance to retexture is
        // built in onAdd.
        showSwatch(item);
    }
    return true;
}

void TSStatic::showSwatch(SkuItem* item) {
    if (!mShapeInstance || !mShapeInstance->currentMaterialList()) {
        return;
    }
    const TSMaterialList* materials = mShapeInstance->currentMaterialList();
    const char* target = nullptr;
    for (U32 i = 0; i < materials->size() && !target; ++i) {
        const char* name = materials->getMaterialName(i);
        if (name && stringCompareNoCase(name, "base0") == 0) {
            target = name;
        }
    }
    // A shape without a "base0" material has its first material retextured instead.
    if (!target && materials->size() > 0) {
        target = materials->getMaterialName(0);
    }
    if (!target || !target[0]) {
        if (item) {
            logWardrobeError("TSStatic::setActiveSku() - no textures!", debugString());
        }
        return;
    }
    if (item) {
        const char* folder = InteriorInstance::smPreferences.swatchTextureFolder;
        mShapeInstance->updateMaterialsList(target, item->textureNames()[0], folder, false);
    } else {
        // Without an item the material is replaced by its own name, which undoes an earlier
        // swatch.
        mShapeInstance->updateMaterialsList(target, target, nullptr, false);
    }
}

void TSStatic::applyPendingSku() {
    if (!(pendingBits() & PendingSku)) {
        return;
    }
    // The bit is cleared before the attempt, so a refused number is not tried again on the next
    // call.
    clearPendingBits(PendingSku);
    setActiveSku(mActiveSku);
}

const char* TSStatic::baseTextureNames() const {
    const TSMaterialList* materials =
        mShapeInstance ? mShapeInstance->currentMaterialList() : nullptr;
    if (!materials) {
        return "";
    }
    Vector<const char*> names;
    for (U32 i = 0; i < materials->size(); ++i) {
        // A missing name becomes an empty entry, so positions in the tabbed list still match the
        // material indices.
        names.pushBack(materials->getMaterialName(i) ? materials->getMaterialName(i) : "");
    }
    // Counts one extra character per name for its tab, plus the terminator. For "a" and "bc" that
    // is 1 + 2 + 3 = 6, enough for the four characters and the terminator.
    U32 total = 1;
    for (const char* name : names) {
        total += stringLength(name) + 1;
    }
    char* out = Con::allocReturnString(total);
    out[0] = '\0';
    U32 length = 0;
    for (U32 i = 0; i < names.size(); ++i) {
        length += formatBuffer(out + length, total - length, i ? "\t%s" : "%s", names[i]);
    }
    return out;
}

// ---- Ghost update ------------------------------------------------------------------------

U32 TSStatic::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    const Matrix44F& transform = getTransform();
    for (U32 i = 0; i < 16; ++i) {
        stream->write(transform.m[i]);
    }
    const Point3F& scale = getScale();
    stream->writePoint3F(scale);
    stream->writeSizedString(mShapeName);
    stream->writeBool(mAdvert);
    // Clamped before the conversion because a float outside the range of U16 has no defined
    // result. The fraction is cut off, not rounded: 7.28 is sent as 72 and arrives as 7.2.
    const F32 range = mActivateRange < 0.0f       ? 0.0f
                      : mActivateRange > MaxRange ? MaxRange
                                                  : mActivateRange;
    stream->write(U16(range * RangeResolution));
    packShapeLighting(LightingMask, this, connection, mask, stream);
    stream->writeBool(mAmOn);
    if (stream->writeBool((mask & SkuMask) != 0)) {
        const SkuManager* manager = SkuManager::instance();
        // The catalogue position is sent instead of the number, so both ends need the same
        // catalogue order. 0xFFFF stands for no swatch, an unknown number or an absent manager.
        const S32 index = manager ? manager->indexOfSku(mActiveSku) : -1;
        stream->write(U16(index < 0 ? 0xFFFF : index));
    }
    return retry;
}

void TSStatic::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    Matrix44F transform;
    for (U32 i = 0; i < 16; ++i) {
        stream->read(&transform.m[i]);
    }
    Point3F scale;
    stream->readPoint3F(&scale);
    char name[BitStream::StringHistorySize];
    stream->readSizedString(name);
    const bool advert = stream->readBool();
    U16 range = 0;
    stream->read(&range);
    // The values so far are held in locals, so a short update leaves the scale, transform, name,
    // advert flag and range untouched.
    if (stream->hasError()) {
        NetConnection::setPacketError("TSStatic::unpackUpdate: short update");
        return;
    }
    setScale(scale);
    setTransform(transform);
    // The name was read into a stack buffer, so it must be interned before the member can point to
    // it.
    mShapeName = internString(name);
    mAdvert = advert;
    if (advert) {
        addTypeMask(AdvertObjectType);
    } else {
        removeTypeMask(AdvertObjectType);
    }
    mActivateRange = F32(range) / RangeResolution;
    unpackShapeLighting(this, connection, stream);
    mAmOn = stream->readBool();
    if (stream->readBool()) {
        U16 index = 0;
        stream->read(&index);
        const SkuManager* manager = SkuManager::instance();
        const S32 sku = index == 0xFFFF || !manager ? 0 : manager->skuNumberAt(index);
        mActiveSku = sku < 0 ? 0 : sku;
        // Retexturing waits until the update is read; until then only the number and this bit are
        // set.
        mPendingBits |= PendingSku;
    }
}

void TSStatic::cleanDirtyUnpackMasks() {
    Parent::cleanDirtyUnpackMasks();
    applyPendingSku();
}

void TSStatic::setupLights() {
    setupShapeLights(lightingProperties(), this);
}

void TSStatic::resetLights() {
    resetShapeLights(lightingProperties(), this);
}

// ---- TSDynamic ---------------------------------------------------------------------------

TSDynamic::TSDynamic() {
    // The base constructor made the object scope-always. Clearing that here lets setActiveSku take
    // the branch that marks the swatch for sending.
    clearNetFlags(ScopeAlways);
    setKillWhenUnscoped(true);
}

void TSDynamic::registerFields() {
    Parent::registerFields();
}
