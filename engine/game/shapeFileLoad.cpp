/*
 * Fetches a shape file from the resource manager into the caller's handle and, if asked, reports
 * its checksum on the server or compares it on a client.
 */
#include "game/shapeFileLoad.h"

#include "core/log.h"
#include "platform/platformString.h"

ShapeFileLoad loadShapeFile(StringTableEntry file, bool computeCRC, bool server, const char* kind,
                            U32& crc, ResourceHandle& handle, char* errorText, U32 errorTextSize) {
    ResManager* resources = ResManager::get();
    ResourceObject* entry = resources ? resources->acquire(file, computeCRC, false) : nullptr;
    if (!entry || !entry->instance) {
        return ShapeFileLoad::Missing;
    }
    handle.assign(entry);
    if (!computeCRC) {
        return ShapeFileLoad::Loaded;
    }
    Con::logInfo("Validation required for %s: %s", kind, file);
    // The crc parameter is an output on the server but an input on a client, which must already
    // hold the expected value.
    if (server) {
        crc = entry->crc;
    } else if (crc != entry->crc) {
        formatBuffer(errorText, errorTextSize, "Shape \"%s\" does not match version on server.",
                     file);
        return ShapeFileLoad::WrongVersion;
    }
    return ShapeFileLoad::Loaded;
}
