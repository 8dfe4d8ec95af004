// MaterialPropertyMap: the global "MaterialPropertyMap" object of material properties.
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/types.h"

class MaterialPropertyMap {
public:
    // The properties of one material name.
    struct MaterialMapping {
        StringTableEntry name = nullptr; // interned
    };

    // The one map, made on first use.
    static MaterialPropertyMap* instance();

    // The index of the mapping of name (compared without regard to case), -1 when none.
    S32 indexOf(const char* name) const;

    // In the order the names were first defined.
    Vector<MaterialMapping> mappings;
};
