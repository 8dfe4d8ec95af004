// Player: the avatar and the catalogue items it wears.
#include "game/player.h"

IMPLEMENT_CO_NETOBJECT(Player);

bool Player::hasActiveSKU(S32 sku) const {
    return mActiveSKUs.contains(sku);
}

bool Player::setLagging(bool lagging) {
    if (mLagging == lagging) {
        return false;
    }
    mLagging = lagging;
    markDirty(LaggingMask);
    return true;
}
