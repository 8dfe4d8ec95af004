// GuiArray2Ctrl's script methods.
#include "gui/guiArray2Ctrl.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/consoleTypeText.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <string>

namespace {

// Exposes the grid to script: each method turns text arguments into numbers or objects, calls the
// control and turns the answer back into text, a number or an object id. Objects are found through
// Sim::lookupObject, and a result of null becomes id 0. Argument counts include the method name
// and the object, so the first real argument is argv[2].
S32 idOf(SimObject* object) {
    return object ? S32(object->getId()) : 0;
}

// Null when the object found is not a profile; addChild then sets none.
GuiControlProfile* profileNamed(const char* name) {
    return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
}

} // namespace

ConsoleMethod(GuiArray2Ctrl, addChild, S32, 2, 3, "([className])") {
    return idOf(object->addChild(argc > 2 ? argv[2] : nullptr, nullptr));
}

ConsoleMethod(GuiArray2Ctrl, removeChild, S32, 3, 3, "(child)") {
    // An object that is not a control turns into null here, which removeChild answers with false.
    return object->removeChild(dynamic_cast<GuiControl*>(Sim::lookupObject(argv[2]))) ? 1 : 0;
}

ConsoleMethod(GuiArray2Ctrl, reorderChild, S32, 4, 4, "(child, before)") {
    auto* child = dynamic_cast<GuiControl*>(Sim::lookupObject(argv[2]));
    if (!child) {
        return 0;
    }
    return object->reorderChild(child, Sim::lookupObject(argv[3])) ? 1 : 0;
}

ConsoleMethod(GuiArray2Ctrl, closestChildToPoint, S32, 4, 4, "(x, y)") {
    return idOf(object->closestChildToPoint(Point2I(stringToInt(argv[2]), stringToInt(argv[3]))));
}

ConsoleMethod(GuiArray2Ctrl, getChildrenExtents, const char*, 2, 2, "") {
    const std::string text =
        GuiArray2Ctrl::lineSizesText(object->getLineSizes(), object->getCrossSize());
    // The extra 1 is for the terminator, so 1023 characters is the longest text returned.
    if (text.size() + 1 > GuiArray2Ctrl::ExtentsTextBytes) {
        return "";
    }
    return Con::formatReturnText(GuiArray2Ctrl::ExtentsTextBytes, "%s", text.c_str());
}

ConsoleMethod(GuiArray2Ctrl, setChildrenExtents, void, 4, 4, "(lineSizes, crossSize)") {
    object->setChildrenExtents(GuiArray2Ctrl::parseLineSizes(argv[2]), stringToInt(argv[3]));
}

ConsoleMethod(GuiArray2Ctrl, getNumChildren, S32, 2, 2, "") {
    return object->getNumChildren();
}

ConsoleMethod(GuiArray2Ctrl, setNumChildren, S32, 3, 5, "(count, [className, [profile]])") {
    return object->setNumChildren(stringToInt(argv[2]), argc > 3 ? argv[3] : nullptr,
                                  argc > 4 ? profileNamed(argv[4]) : nullptr);
}

ConsoleMethod(GuiArray2Ctrl, reseatChildren, void, 2, 2, "") {
    object->reseatChildren();
}

// Counts the lines in use now, whichever way they were set, rather than reading the numRowsOrCols
// field.
ConsoleMethod(GuiArray2Ctrl, getNumRowsOrCols, S32, 2, 2, "") {
    return S32(object->getLineSizes().size());
}

ConsoleMethod(GuiArray2Ctrl, hiliteCell, void, 3, 4, "(child | -1) or (column, row)") {
    // Four arguments mean a column and a row; three mean a child or -1.
    if (argc == 4) {
        object->hiliteCell(stringToInt(argv[2]), stringToInt(argv[3]));
        return;
    }
    if (stringToInt(argv[2]) == -1) {
        object->hiliteCell(-1, -1);
        return;
    }
    SimObject* child = Sim::lookupObject(argv[2]);
    // Only a direct member has an index; it is turned into its cell because the highlight is kept
    // by cell.
    const S32 index = child ? object->childIndex(child) : -1;
    if (index < 0) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiArray2Ctrl::hiliteCell() - Cannot find object %s",
                        argv[2]);
        return;
    }
    const Point2I cell = object->cellOfIndex(index);
    object->hiliteCell(cell.x, cell.y);
}

ConsoleMethod(GuiArray2Ctrl, getChild, S32, 4, 4, "(column, row)") {
    return idOf(object->childInCell(stringToInt(argv[2]), stringToInt(argv[3])));
}

ConsoleMethod(GuiArray2Ctrl, getHilitedCell, S32, 2, 2, "") {
    return idOf(object->hilitedChild());
}
