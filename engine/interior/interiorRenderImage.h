// InteriorRenderImage: the image a placed interior queues for one render: the detail level
// to draw and the interior zone the camera starts in (0 for none).
#pragma once

#include "core/stringTable.h"
#include "sceneGraph/sceneRenderImage.h"

struct InteriorRenderImage : SceneRenderImage {
    InteriorRenderImage() { sortType = Normal; }

    StringTableEntry fileName = nullptr; // the interior file loaded
    U32 detailLevel = 0;
    U32 baseZone = 0;
};
