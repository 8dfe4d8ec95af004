// Fuzz target: bytes as an avatar's ghost update, read into a fresh ghost bound to an avatar
// datablock (id 3) without a connection: ShapeBase's part, then the avatar's display points,
// animation, social, chat, worn-item, action, style, roles and move blocks. Seeds: updates
// written by Player::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "game/player.h"
#include "game/playerData.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

PlayerData* playerData() {
    return ghostDataBlock<PlayerData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<Player>(playerData, data, size);
}

FUZZ_SEEDS(seeds) {
    PlayerData* block = playerData();
    Player plain;
    plain.setDataBlock(block);
    seeds.add("initial.bin", packedUpdate(plain, ~0u));

    Player full;
    full.setDataBlock(block);
    full.setDisplayPoints(-4321);
    full.setAFK(true);
    full.setExemptionsMask(0x81);
    full.setGravityMod2(-1.5f);
    full.setChatPreview("typing a line");
    full.sayChatLine("hello there", PChatYell, 0);
    full.setRolesMask("0x14204");
    full.setGender("m");
    seeds.add("full.bin", packedUpdate(full, ~0u & ~U32(GameBase::InitialUpdateMask)));
    seeds.add("chat.bin", packedUpdate(full, Player::ChatLineMask | Player::ChatPreviewMask));
}
