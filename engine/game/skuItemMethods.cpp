// The script methods of SkuItem.
#include "game/skuItem.h"

#include "console/consoleFunctions.h"

// Gives script an item's texture names and its dump row; the first script argument is argv[2].
ConsoleMethod(SkuItem, setTxtrNames, void, 3, 3, "") {
    object->setTextureNames(argv[2]);
}

ConsoleMethod(SkuItem, getTxtrNames, const char*, 2, 2, "") {
    return object->joinTextureNames();
}

ConsoleMethod(SkuItem, dumpVrn, void, 2, 2, "") {
    object->dumpRow();
}
