// TerrainEditor's script methods.
#include "editor/terrainEditor.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "editor/terrainActions.h"
#include "platform/platformString.h"

#include <cstdio>

// Exposes the editor to script as thin wrappers: each converts its text arguments, forwards to the
// TerrainEditor method that does the work, and formats any result as text. The argument counts
// include two leading entries, so the first script argument is argv[2]. Undo, redo and
// processAction check for an attached terrain here; the other wrappers forward without a check.
ConsoleMethod(TerrainEditor, attachTerrain, void, 2, 3, "([terrain])") {
    object->attachTerrain(argc > 2 ? argv[2] : nullptr);
}

ConsoleMethod(TerrainEditor, setBrushType, void, 3, 3, "(box | ellipse | selection)") {
    object->setBrushType(argv[2]);
}

// A side outside 1..40 is refused with a logged error; the false result is not passed on to
// script.
ConsoleMethod(TerrainEditor, setBrushSize, void, 4, 4, "(width, height)") {
    object->setBrushSize(stringToInt(argv[2]), stringToInt(argv[3]));
}

ConsoleMethod(TerrainEditor, getBrushPos, const char*, 2, 2, "()") {
    const Point2I& p = object->brush().getPosition();
    // Two 32-bit numbers of up to 11 characters, a space and the terminator need 24 bytes, so 32
    // is enough. The result can be handed back to setBrushPos as one argument.
    return Con::formatReturnText(32, "%d %d", p.x, p.y);
}

ConsoleMethod(TerrainEditor, setBrushPos, void, 3, 4, "(\"x y\") or (x, y)") {
    Point2I p(0, 0);
    if (argc == 3) {
        // Numbers missing from the text leave their coordinate at 0, so "5" gives (5, 0).
        std::sscanf(argv[2], "%d %d", &p.x, &p.y);
    } else {
        p.set(stringToInt(argv[2]), stringToInt(argv[3]));
    }
    object->setBrushPos(p);
}

ConsoleMethod(TerrainEditor, setAction, void, 3, 3, "(action)") {
    object->setAction(argv[2]);
}

ConsoleMethod(TerrainEditor, getActionName, const char*, 3, 3, "(index)") {
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is not
    // below the count, and yields an empty name.
    const U32 index = U32(stringToInt(argv[2]));
    return index < object->actionCount() ? object->actionAt(index)->actionName() : "";
}

ConsoleMethod(TerrainEditor, getNumActions, S32, 2, 2, "()") {
    return S32(object->actionCount());
}

ConsoleMethod(TerrainEditor, getCurrentAction, const char*, 2, 2, "()") {
    return object->currentAction()->actionName();
}

ConsoleMethod(TerrainEditor, resetSelWeights, void, 3, 3, "(clear)") {
    object->resetSelWeights(stringToBool(argv[2]));
}

ConsoleMethod(TerrainEditor, undo, void, 2, 2, "()") {
    // When detached, the error is logged under the name undoAction and both record lists stay as
    // they are.
    if (object->checkTerrainBlock("undoAction")) {
        object->undo();
    }
}

ConsoleMethod(TerrainEditor, redo, void, 2, 2, "()") {
    if (object->checkTerrainBlock("redoAction")) {
        object->redo();
    }
}

ConsoleMethod(TerrainEditor, clearSelection, void, 2, 2, "()") {
    object->currentSelection().reset();
}

ConsoleMethod(TerrainEditor, processAction, void, 2, 3, "([action])") {
    if (object->checkTerrainBlock("processAction")) {
        // Without an argument the current action is applied. A name that matches no action makes
        // the call return false, which script does not see.
        object->processAction(argc > 2 ? argv[2] : "");
    }
}

ConsoleMethod(TerrainEditor, buildMaterialMap, void, 2, 2, "()") {
    object->buildMaterialMap();
}

ConsoleMethod(TerrainEditor, getNumTextures, S32, 2, 2, "()") {
    return S32(object->getNumTextures());
}

ConsoleMethod(TerrainEditor, getTextureName, const char*, 3, 3, "(index)") {
    return object->getTextureName(stringToInt(argv[2]));
}

ConsoleMethod(TerrainEditor, markEmptySquares, void, 2, 2, "()") {
    object->markEmptySquares();
}

ConsoleMethod(TerrainEditor, clearModifiedFlags, void, 2, 2, "()") {
    object->clearModifiedFlags();
}

ConsoleMethod(TerrainEditor, mirrorTerrain, void, 3, 3, "(mode)") {
    object->mirrorTerrain(stringToInt(argv[2]));
}

ConsoleMethod(TerrainEditor, pushBaseMaterialInfo, void, 2, 2, "()") {
    object->pushBaseMaterialInfo();
}

ConsoleMethod(TerrainEditor, popBaseMaterialInfo, void, 2, 2, "()") {
    object->popBaseMaterialInfo();
}

ConsoleMethod(TerrainEditor, setLoneBaseMaterial, void, 3, 3, "(materialName)") {
    object->setLoneBaseMaterial(argv[2]);
}

// Kept for the scripts that call it; there is no overlay to switch.
ConsoleMethod(TerrainEditor, setTerraformOverlay, void, 3, 3, "(trueOrFalse)") {}

ConsoleMethod(TerrainEditor, setTerrainMaterials, void, 3, 3, "(names)") {
    object->setTerrainMaterials(argv[2]);
}

ConsoleMethod(TerrainEditor, getTerrainMaterials, const char*, 2, 2, "()") {
    const std::string text = object->getTerrainMaterials();
    // The text is formatted into the console's return storage because the local string is
    // destroyed on return. Passing it through "%s" keeps a percent sign in a material name from
    // being read as a format.
    return Con::formatReturnText(4096, "%s", text.c_str());
}
