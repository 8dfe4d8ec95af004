// ShapeBase: dressing the shape in a list of catalogue items. Mesh items show their meshes
// and textures and badge items the badge, through the operations the classes that wear
// items override; swatches and tokens are not worn.
#include "game/shapeBase.h"

#include "core/log.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "platform/platformString.h"

namespace {

bool isNamed(StringTableEntry name, const char* text) {
    return name && stringCompareNoCase(name, text) == 0;
}

} // namespace

void ShapeBase::applySkuList(const Vector<S32>& skus) {
    const SkuManager* manager = SkuManager::instance();
    if (!manager) {
        return;
    }
    Vector<SkuItem*> items;
    manager->itemsForSkus(skus, items);
    bool badge = false;
    for (SkuItem* item : items) {
        badge = badge || isNamed(item->mDrwrName, "badges");
    }
    if (!badge) {
        applySkuBadge(nullptr, false);
    }
    for (SkuItem* item : items) {
        applySku(item);
    }
}

void ShapeBase::applySku(SkuItem* item) {
    if (isNamed(item->mSkuType, "mesh")) {
        applySkuMeshAndTexture(item, true);
    } else if (isNamed(item->mSkuType, "badge")) {
        applySkuBadge(item, true);
    } else {
        Con::logWarningIn(Con::LogSystem::Wardrobe,
                          "ShapeBase::applySku - sku %d of type \"%s\" is not worn. %s",
                          item->mSkuNumber, item->mSkuType ? item->mSkuType : "",
                          debugString());
    }
}
