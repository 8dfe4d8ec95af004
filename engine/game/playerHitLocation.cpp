// Player: the zone of the avatar's box a world point hits.
#include "game/player.h"

#include "console/stringStack.h"
#include "game/playerData.h"
#include "platform/platformString.h"

namespace {

// The row or column of a head split at size x (percentage - 0.5) on each side.
U32 headBand(F32 value, F32 size, F32 lowPercentage, F32 highPercentage) {
    if (value < size * (lowPercentage - 0.5f)) {
        return 0;
    }
    return value <= size * (highPercentage - 0.5f) ? 1 : 2;
}

} // namespace

// x runs across the box's width, y along its depth, z up its height.
const char* Player::getDamageLocation(const Point3F& worldPoint) {
    static const char* const HeadNames[3][3] = {
        {"left_back", "middle_back", "right_back"},
        {"left_middle", "middle_middle", "right_middle"},
        {"left_front", "middle_front", "right_front"},
    };
    char* out = Con::allocReturnString(32);
    if (!mPlayerData) {
        out[0] = '\0';
        return out;
    }
    Point3F local;
    getWorldTransform().transformPointTo(worldPoint, local);
    const Point3F& size = mPlayerData->boundingBox;
    const PlayerData& data = *mPlayerData;
    if (local.z > size.z * data.boxHeadPercentage) {
        const U32 row = headBand(local.y, size.y, data.boxHeadBackPercentage,
                                 data.boxHeadFrontPercentage);
        const U32 column = headBand(local.x, size.x, data.boxHeadLeftPercentage,
                                    data.boxHeadRightPercentage);
        formatBuffer(out, 32, "head %s", HeadNames[row][column]);
        return out;
    }
    const char* zone = local.z <= size.z * data.boxTorsoPercentage ? "legs" : "torso";
    formatBuffer(out, 32, "%s %s_%s", zone, local.y >= 0.0f ? "front" : "back",
                 local.x <= 0.0f ? "left" : "right");
    return out;
}
