// The terrain create function. No terrain file is read yet.
#include "terrain/terrData.h"

ResourceInstance* constructTerrainFile(Stream& stream) {
    return nullptr;
}
