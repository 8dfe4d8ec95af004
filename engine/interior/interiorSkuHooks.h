// InteriorSkuHooks: how a placed interior reaches the game's catalogue, which sits above
// the interiors. The game installs them at its start and removes them at its exit; without
// them no sku is known (index and number -1).
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

struct InteriorSkuHooks {
    // The catalogue table index of a sku number, -1 when unknown.
    S32 (*indexOfSku)(S32 sku);
    // The sku number at a catalogue table index, -1 when none.
    S32 (*skuNumberAt)(S32 index);
    // Whether a sku number has an item in the catalogue.
    bool (*isKnownSku)(S32 sku);
    // The first texture name of the sku's item; null for an unknown sku or an item without
    // textures.
    StringTableEntry (*firstTextureOf)(S32 sku);
    // The sku number whose item owns the texture name, 0 when none.
    S32 (*skuOwningTexture)(StringTableEntry name);
};

// Null removes the hooks; the hooks must outlive their installation.
void setInteriorSkuHooks(const InteriorSkuHooks* hooks);
const InteriorSkuHooks* interiorSkuHooks();
