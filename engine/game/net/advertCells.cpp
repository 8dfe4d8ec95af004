// AdvertManager: the list of cells bound to the engine.
#include "game/net/advertCells.h"

void AdvertManager::addCell(AdvertBaseCell* cell) {
    for (AdvertBaseCell* listed : mCells) {
        if (listed == cell) {
            return;
        }
    }
    mCells.pushBack(cell);
}

void AdvertManager::removeCell(AdvertBaseCell* cell) {
    for (U32 index = 0; index < mCells.size(); ++index) {
        if (mCells[index] == cell) {
            mCells.eraseAt(index);
            return;
        }
    }
}
