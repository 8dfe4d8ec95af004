// The catalogue manager's script methods for lookups, the wardrobe lists, overlays and dumps.
// Sku lists arrive as space-separated numbers (each piece read as a decimal integer) and
// leave as numbers separated by single spaces.
#include "game/skuManager.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "core/stringSplit.h"
#include "core/stringTable.h"
#include "game/skuItem.h"
#include "platform/platformString.h"

namespace {

// Script calls on the catalogue manager are turned into calls on its C++ methods here, and the
// results are turned back into ids, booleans or text. Names are interned first, because the
// manager compares entries as pointers, as overlaySkus does with ==. Sku arguments of the body,
// outfit and wearable tests go through skuArgument, which rejects empty text, while the plain
// lookups hand their text straight to stringToInt.
StringTableEntry nameArgument(const char* text) {
    return internString(text);
}

// A missing argument text answers false with one error naming the method.
bool skuArgument(const char* text, const char* method, S32& sku) {
    // Only the first character is tested, so text must point to a string, and sku is left
    // untouched when the result is false.
    if (!*text) {
        Con::logError("SkuManager::%s received null argument. integer expected.", method);
        return false;
    }
    sku = stringToInt(text);
    return true;
}

} // namespace

ConsoleMethod(SkuManager, findBySku, S32, 3, 3, "") {
    const SkuItem* item = object->findBySkuNumber(stringToInt(argv[2]));
    // Scripts get the item's object id, not its sku number, and 0 when the sku is unknown.
    return item ? S32(item->getId()) : 0;
}

ConsoleMethod(SkuManager, findByTexture, S32, 3, 3, "") {
    return object->findByTexture(nameArgument(argv[2]));
}

ConsoleMethod(SkuManager, isValidSku, bool, 3, 3, "") {
    return object->isValidSku(stringToInt(argv[2]));
}

ConsoleMethod(SkuManager, dumpVrn, void, 2, 2, "") {
    object->dumpVrn();
}

ConsoleMethod(SkuManager, overlaySkus, const char*, 4, 4, "") {
    Vector<S32> background;
    Vector<S32> layer;
    explodeStringToVector(background, argv[2], ' ');
    explodeStringToVector(layer, argv[3], ' ');
    // The background is changed in place and then becomes the result. If 30 shares a drawer with
    // 10 and 40 shares none, "10 20" overlaid with "30 40" returns "30 20 40".
    object->overlaySkus(background, layer);
    return SkuManager::skuListText(background);
}

ConsoleMethod(SkuManager, addBodyDrawer, bool, 3, 3, "") {
    object->addBodyDrawer(nameArgument(argv[2]));
    // True comes back even when the name was already listed.
    return true;
}

ConsoleMethod(SkuManager, isBodySku, bool, 3, 3, "") {
    S32 sku = 0;
    // The && keeps isBodySku from running on an empty argument, so that case logs one error, not a
    // second one about an unknown sku.
    return skuArgument(argv[2], "isBodySku", sku) && object->isBodySku(sku);
}

ConsoleMethod(SkuManager, addOutfitDrawer, bool, 3, 3, "") {
    object->addOutfitDrawer(nameArgument(argv[2]));
    return true;
}

ConsoleMethod(SkuManager, isOutfitSku, bool, 3, 3, "") {
    S32 sku = 0;
    return skuArgument(argv[2], "isOutfitSku", sku) && object->isOutfitSku(sku);
}

ConsoleMethod(SkuManager, addOptionalDrawer, bool, 3, 3, "") {
    object->addOptionalDrawer(nameArgument(argv[2]));
    return true;
}

ConsoleMethod(SkuManager, isOptionalDrawer, bool, 3, 3, "") {
    return object->isOptionalDrawer(nameArgument(argv[2]));
}

ConsoleMethod(SkuManager, addWearableSkuType, bool, 3, 3, "") {
    object->addWearableSkuType(nameArgument(argv[2]));
    return true;
}

ConsoleMethod(SkuManager, isWearableSkuType, bool, 3, 3, "") {
    return object->isWearableSkuType(nameArgument(argv[2]));
}

ConsoleMethod(SkuManager, isWearable, bool, 3, 3, "") {
    S32 sku = 0;
    return skuArgument(argv[2], "isWearable", sku) && object->isWearable(sku);
}

ConsoleMethod(SkuManager, addKnownMeshName, void, 3, 3, "") {
    object->addKnownMeshName(nameArgument(argv[2]));
}

ConsoleMethod(SkuManager, dumpTexturesSkuMap, void, 2, 2, "") {
    object->dumpTexturesSkuMap();
}
