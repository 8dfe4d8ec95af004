// The material property map's creation.
#include "dgl/materialPropertyMap.h"

#include "core/log.h"

MaterialPropertyMap* MaterialPropertyMap::instance() {
    static MaterialPropertyMap map;
    Con::logDebugIn(Con::LogSystem::Initialization, "MaterialPropertyMap::instance");
    return &map;
}
