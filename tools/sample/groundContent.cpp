// The sample world's terrain, sky, water and props.
#include "groundContent.h"

bool writeGroundContent(SampleOutput& out) {
    return Ground::writeTerrain(out) && Ground::writeSky(out) && Ground::writeWater(out) &&
           Ground::writeProps(out);
}
