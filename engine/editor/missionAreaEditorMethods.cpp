// MissionAreaEditor's script methods.
#include "editor/missionAreaEditor.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "core/log.h"
#include "game/missionArea.h"
#include "platform/platformString.h"

#include <cstdio>

// Lets script read and set the mission area as four integers, x, y, width and height, and start
// the picture update and the centring. Reading and setting log an error and stop when there is no
// mission area, reading then returning an empty string. The text that getArea returns can be
// handed to setArea as its single argument.
ConsoleMethod(MissionAreaEditor, getArea, const char*, 2, 2, "()") {
    MissionArea* area = object->missionArea();
    if (!area) {
        Con::logErrorIn(Con::LogSystem::General,
                        "MissionAreaEditor::cGetArea: no MissionArea obj!");
        return "";
    }
    const RectI& r = area->getArea();
    return Con::formatReturnText(64, "%d %d %d %d", r.point.x, r.point.y, r.extent.x,
                                 r.extent.y);
}

ConsoleMethod(MissionAreaEditor, setArea, void, 3, 6, "(x y width height) or (x, y, width, height)") {
    if (!object->missionArea()) {
        Con::logErrorIn(Con::LogSystem::General,
                        "MissionAreaEditor::cSetArea: no MissionArea obj!");
        return;
    }
    RectI area;
    // The counts include the method name and the object, so 3 means one string with four numbers
    // and 6 means four separate numbers. Counts 4 and 5 pass the declared limits and end in the
    // error below.
    if (argc == 3) {
        std::sscanf(argv[2], "%d %d %d %d", &area.point.x, &area.point.y, &area.extent.x,
                    &area.extent.y);
    } else if (argc == 6) {
        area = RectI(stringToInt(argv[2]), stringToInt(argv[3]), stringToInt(argv[4]),
                     stringToInt(argv[5]));
    } else {
        Con::logErrorIn(Con::LogSystem::General,
                        "MissionAreaEditor::cSetArea: invalid number of arguments!");
        return;
    }
    object->setArea(area);
}

ConsoleMethod(MissionAreaEditor, updateTerrain, void, 2, 2, "()") {
    object->updateTerrainBitmap();
}

ConsoleMethod(MissionAreaEditor, centerWorld, void, 2, 2, "()") {
    object->centerWorld();
}
