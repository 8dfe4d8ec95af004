// AdvertManager: the list of cells bound to the engine.
#include "game/net/advertCells.h"

// Keeps cells by address in the order they were added, once each, and does not delete them;
// removing a cell that is not listed changes nothing.
void AdvertManager::addCell(AdvertBaseCell* cell) {
    for (AdvertBaseCell* listed : mCells) {
        if (listed == cell) {
            return;
        }
    }
    mCells.push_back(cell);
}

void AdvertManager::removeCell(AdvertBaseCell* cell) {
    for (auto listed = mCells.begin(); listed != mCells.end(); ++listed) {
        if (*listed == cell) {
            mCells.erase(listed);
            return;
        }
    }
}
