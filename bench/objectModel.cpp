/*
 * Starts the console object system in a fixed order, string table first and standard groups last,
 * behind a static flag that turns every later call into a no-op.
 */
#include "objectModel.h"

#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "sim/taggedStringTable.h"

void startObjectModel() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    StringTable::createGlobal();
    Namespace::initGlobal();
    Con::attachFunctionRecords();
    ConsoleBaseType::buildTypeTable();
    AbstractClassRep::initAllClasses();
    Sim::createStandardGroups();
    // Created only when absent, so a table that already exists keeps its strings.
    if (!TaggedStringTable::get()) {
        TaggedStringTable::create();
    }
}
