// Fuzz target: bytes as a bot's ghost update, read into a fresh bot ghost bound to an avatar
// datablock (id 3) without a connection: the avatar's update, then the owner's messages and
// the three social flags. Seeds: updates written by AIPlayer::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "game/aiPlayer.h"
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
    return readFreshGhostUpdate<AIPlayer>(playerData, data, size);
}

FUZZ_SEEDS(seeds) {
    PlayerData* block = playerData();
    AIPlayer plain;
    plain.setDataBlock(block);
    seeds.add("initial.bin", packedUpdate(plain, ~0u));

    AIPlayer social;
    social.setDataBlock(block);
    social.setMsgBlab("welcome to the lounge");
    social.setMsgWhisper("psst");
    AIPlayer::setDressUpWriteField(&social, "1");
    AIPlayer::setCanSpewField(&social, "1");
    seeds.add("social.bin", packedUpdate(social, Player::SocialMask));
}
