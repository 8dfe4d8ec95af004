#include "game/shapeFileLoad.h"

#include "core/log.h"

ShapeFileLoad loadShapeFile(StringTableEntry file, bool computeCRC, bool server, const char* kind,
                            U32& crc, ResourceHandle& handle) {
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
    if (server) {
        crc = entry->crc;
    } else if (crc != entry->crc) {
        return ShapeFileLoad::WrongVersion;
    }
    return ShapeFileLoad::Loaded;
}
