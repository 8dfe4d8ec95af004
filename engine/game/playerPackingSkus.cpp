// Player: the worn catalogue items the ghost update carries, kept without duplicates, in
// ascending order and at most 63; clients apply them to their shape.
#include "game/player.h"

#include "console/consoleCall.h"
#include "core/log.h"
#include "game/playerNetState.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

namespace {

// The number at the start of the text, held to 32 bits; 0 when it is none.
S32 readSku(const char* text) {
    return S32(std::clamp(std::strtoll(text, nullptr, 10), (long long)INT_MIN, (long long)INT_MAX));
}

} // namespace

void Player::setActiveSKUs(const Vector<S32>& skus) {
    std::set<S32> collected;
    for (U32 i = skus.size(); i-- > 0;) {
        if (!collected.insert(skus[i]).second) {
            Con::logErrorIn(Con::LogSystem::Wardrobe, "Duplicate active sku: %d on player %s",
                            skus[i], debugString());
        }
    }
    if (collected.size() > PlayerNet::MaxActiveSkus) {
        Con::logErrorIn(Con::LogSystem::Wardrobe,
                        "setActiveSKUs: too many SKUs. Max is %d, got %d. Truncating.",
                        S32(PlayerNet::MaxActiveSkus), S32(collected.size()));
    }
    mActiveSKUs.clear();
    for (S32 sku : collected) {
        if (mActiveSKUs.size() == PlayerNet::MaxActiveSkus) {
            break;
        }
        mActiveSKUs.pushBack(sku);
    }
    if (isGhost()) {
        applySkuList(mActiveSKUs);
        return;
    }
    markDirty(ActiveSkusMask);
    Con::executeObjectMethod(this, 1, "activeSkusCallback");
}

void Player::setActiveSKUsString(const char* text) {
    if (!text) {
        Con::logErrorIn(Con::LogSystem::Wardrobe, "setActiveSKUsString got NULL string.");
        return;
    }
    if (!text[0]) {
        Con::logWarningIn(Con::LogSystem::Wardrobe, "setActiveSKUsString got empty string.");
    }
    Vector<S32> skus;
    const char* piece = text;
    while (*piece) {
        while (*piece == ' ') {
            ++piece;
        }
        if (!*piece) {
            break;
        }
        skus.pushBack(readSku(piece));
        while (*piece && *piece != ' ') {
            ++piece;
        }
    }
    setActiveSKUs(skus);
}
