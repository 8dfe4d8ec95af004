// Starts the console and the object model as console start-up leaves them (the global
// namespace, every registration record, the type table, the classes numbered, the root
// group and standard sets), for test programs of the libraries above the console.
#pragma once

#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"

inline void startObjectModel() {
    StringTable::createGlobal();
    // Log lines compared by the tests carry no time stamp.
    Con::setLogTimeStampMode(0);
    Namespace::initGlobal();
    Con::attachFunctionRecords();
    ConsoleBaseType::buildTypeTable();
    AbstractClassRep::initAllClasses();
    Sim::createStandardGroups();
}

inline void stopObjectModel() {
    Sim::tearDown();
}
