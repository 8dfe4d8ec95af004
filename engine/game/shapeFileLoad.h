// Loading the shape file a datablock names, with the version check a server may ask for.
#pragma once

#include "core/resManager.h"
#include "platform/types.h"

enum class ShapeFileLoad { Loaded, Missing, WrongVersion };

// Loads `file` into `handle`. With `computeCRC` the load logs "Validation required for
// <kind>: <file>", a server keeps the file's CRC in `crc` and a client must hold a copy with
// that CRC; a wrong copy writes its error text. A missing file is left to the caller's words.
ShapeFileLoad loadShapeFile(StringTableEntry file, bool computeCRC, bool server, const char* kind,
                            U32& crc, ResourceHandle& handle, char* errorText, U32 errorTextSize);
