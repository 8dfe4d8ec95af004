// The catalogue manager's dumps: the catalogue as a table and the texture owners.
#include "game/skuManager.h"

#include "core/log.h"
#include "game/skuItem.h"

namespace {

// Logs the catalogue as a table, one dumpRow per member in member order, and the texture map as
// name and owner lines. The heads repeat before rows 0, 25, 50 and so on.
constexpr U32 RowsPerHead = 25;

void logHeads() {
    Con::logMessage(Con::LevelInfo, Con::LogSystem::Wardrobe, "%s",
                    "||sku#||short description||drawer||gender||brand||stores||price||born "
                    "with||sufficient roles||mesh||textures||");
}

} // namespace

void SkuManager::dumpVrn() const {
    for (U32 i = 0; i < size(); ++i) {
        if (i % RowsPerHead == 0) {
            logHeads();
        }
        memberAt(i)->dumpRow();
    }
    // The heads also close the table, so an empty catalogue logs them once, followed by a total of
    // 0.
    logHeads();
    Con::logMessage(Con::LevelInfo, Con::LogSystem::Wardrobe, "Dump Complete. %d items total.",
                    S32(size()));
}

void SkuManager::dumpTexturesSkuMap() const {
    for (const auto& entry : mTextureMap) {
        Con::logMessage(Con::LevelInfo, Con::LogSystem::Wardrobe, "%40s -> %6d", entry.first,
                        entry.second);
    }
}
