// MaterialPropertyMap: the global "MaterialPropertyMap" object of material properties.
#pragma once

class MaterialPropertyMap {
public:
    // The one map, made on first use.
    static MaterialPropertyMap* instance();
};
