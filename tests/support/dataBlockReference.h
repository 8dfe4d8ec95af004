// Sets a datablock reference of a console type from one text, as a field assignment does,
// and tells what it stored and whether it logged that the text names no datablock of the
// type's class.
#pragma once

#include "console/consoleBaseType.h"
#include "console/simDatablock.h"
#include "support/capturedLog.h"

#include <string>

struct DataBlockReference {
    SimDataBlock* stored;
    bool refused;
};

inline DataBlockReference assignDataBlockReference(ConsoleBaseType* type, const char* text) {
    SimDataBlock* stored = reinterpret_cast<SimDataBlock*>(1); // an old value to replace
    const char* argv[] = {text};
    CapturedLog log;
    type->setData(&stored, 1, argv, nullptr, 0);
    const std::string refusal = std::string("Object '") + text + "' is not a member of the '" +
                                type->getTypeClassName() + "' data block class";
    return {stored, !log.containing(refusal).empty()};
}
