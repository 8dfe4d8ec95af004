// Fuzz target: bytes as an avatar's ghost update, read into a fresh ghost bound to an avatar
// datablock (id 3) without a connection: ShapeBase's part, then the avatar's display points,
// animation, social, chat, worn-item, action, style, roles and move blocks. Seeds: updates
// written by Player::packUpdate.
#include "console/sim.h"
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/player.h"
#include "game/playerData.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

void start() {
    FuzzSandbox::start();
    static bool made = false;
    if (!made) {
        made = true;
        (new PlayerData)->addToSimWithId(SimDataBlock::FirstId);
    }
}

PlayerData* playerData() {
    return dynamic_cast<PlayerData*>(Sim::lookupObjectById(SimDataBlock::FirstId));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    start();
    Player ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(playerData());
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    start();
    Player plain;
    plain.setDataBlock(playerData());
    seeds.add("initial.bin", packedUpdate(plain, ~0u));

    Player full;
    full.setDataBlock(playerData());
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
