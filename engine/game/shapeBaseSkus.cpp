// ShapeBase: dressing the shape in a list of catalogue items. Every catalogue mesh of the
// shape is hidden first; then mesh items show their meshes and set their textures and badge
// items call the script's badge; swatches and tokens are refused.
#include "game/shapeBase.h"

#include "console/callStack.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace {

// A null name matches nothing, so an item without a type falls through to the unknown-type warning
// in applySku. Case is ignored.
bool isNamed(StringTableEntry name, const char* text) {
    return name && stringCompareNoCase(name, text) == 0;
}

// Sets both fields together, so that an object is never left visible but force-hidden, or the
// reverse.
void showObject(TSShapeInstance::MeshObjectInstance& object, bool visible) {
    object.visibility = visible ? 1.0f : 0.0f;
    object.forceHidden = !visible;
}

} // namespace

// Hiding must come before the loop, or it would undo the meshes the items have just shown. Items
// are applied in list order.
void ShapeBase::applySkuList(const Vector<S32>& skus, bool applyBadge) {
    hideCatalogueMeshes();
    // When the check for the "badges" drawer fails, a null item is applied, so the script is
    // called with badge number 0.
    if (!amPlayerWearingDrawerSkuInSkus(skus, internString("badges"))) {
        applySkuBadge(nullptr, applyBadge);
    }
    for (S32 sku : skus) {
        applySku(sku, applyBadge);
    }
}

void ShapeBase::hideCatalogueMeshes() {
    if (!mShapeInstance) {
        return;
    }
    const Vector<U8>& catalogue = mShapeInstance->getShape()->objectHasSKU;
    // The flags and the mesh objects may differ in number, so both limits are tested; objects
    // beyond the flags keep their visibility.
    for (U32 i = 0; i < mShapeInstance->meshObjects.size() && i < catalogue.size(); ++i) {
        if (catalogue[i]) {
            showObject(mShapeInstance->meshObjects[i], false);
        }
    }
}

// Dispatches on the item's type. A number with no catalogue item is ignored without a warning.
void ShapeBase::applySku(S32 sku, bool applyBadge) {
    SkuItem* item = SkuManager::instance()->findBySkuNumber(sku);
    if (!item) {
        return;
    }
    const StringTableEntry type = item->mSkuType;
    if (isNamed(type, "mesh")) {
        applySkuMeshAndTexture(item);
    } else if (isNamed(type, "badge")) {
        applySkuBadge(item, applyBadge);
    } else if (isNamed(type, "token")) {
        Con::logWarning("ShapeBase::applySku() - don't apply a token to me!\"%s\"", type);
    } else if (isNamed(type, "swatch")) {
        Con::logWarning("ShapeBase::applySku() - don't apply a swatch to me!\"%s\"", type);
    } else {
        Con::logWarning("ShapeBase::applySku() - unknown skuType: \"%s\"", type ? type : "");
    }
}

void ShapeBase::applySkuMeshAndTexture(SkuItem* item) {
    const Vector<S32>& indices = item->getMeshObjectIndices(this, mShapeInstance);
    for (S32 index : indices) {
        // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
        // both ends.
        if (mShapeInstance && U32(index) < mShapeInstance->meshObjects.size()) {
            showObject(mShapeInstance->meshObjects[U32(index)], true);
        }
    }
    // An item that names no mesh may still carry textures, so the warning is kept for a mesh name
    // that yielded no indices.
    if (indices.empty() && item->mMeshName && item->mMeshName[0]) {
        Con::logWarning("%s(): Unknown mesh(es): %s in sku %d. %s %s",
                        "ShapeBase::applySkuMeshAndTexture", item->mMeshName, item->mSkuNumber,
                        debugString(), Con::getCallStackString(-1, nullptr, 0));
    }
    // Textures are applied even if no mesh was found.
    for (StringTableEntry texture : item->textureNames()) {
        setSkinName(texture);
    }
}

// The script is called only for an object that has been added and only if the caller asked for it;
// a null item is sent as 0.
void ShapeBase::applySkuBadge(SkuItem* item, bool apply) {
    if (!isProperlyAdded() || !apply) {
        return;
    }
    const Con::NumberText sku{S32(item ? item->mSkuNumber : 0)};
    Con::executeObjectMethod(this, 2, "applySkuBadge", sku.text);
}
