// The material property map's creation.
#include "dgl/materialPropertyMap.h"

#include "core/log.h"
#include "platform/platformString.h"

MaterialPropertyMap* MaterialPropertyMap::instance() {
    static MaterialPropertyMap map;
    Con::logDebugIn(Con::LogSystem::Initialization, "MaterialPropertyMap::instance");
    return &map;
}

S32 MaterialPropertyMap::indexOf(const char* name) const {
    for (U32 i = 0; i < mappings.size(); ++i) {
        if (stringCompareNoCase(mappings[i].name, name) == 0) {
            return S32(i);
        }
    }
    return -1;
}
