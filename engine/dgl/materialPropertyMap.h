// MaterialPropertyMap: the global "MaterialPropertyMap" object of material properties, filled
// by the script function "addMaterialMapping".
#pragma once

#include "console/simObject.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "math/mColor.h"
#include "platform/types.h"

class MaterialPropertyMap : public SimObject {
public:
    DECLARE_CONOBJECT(MaterialPropertyMap, SimObject);

    // The properties of one material name.
    struct MaterialMapping {
        StringTableEntry name = nullptr; // interned
        // The picture laid over surfaces of the material at finer scales; null for none.
        StringTableEntry detailTexture = nullptr;
        // The reflection drawn over surfaces of the material: a picture ("environment:"), a
        // cube of six ("environmentCube:"), each null for none, and its strength.
        StringTableEntry environmentMap = nullptr;
        StringTableEntry environmentCubeMap = nullptr;
        F32 reflectivity = 1.0f;
        // What a step on it sounds like (0..3); -1 for none.
        S32 soundType = -1;
        // The two colours of the dust a step raises: one red, green and blue, two alphas.
        ColorF colors[2] = {ColorF(0.0f, 0.0f, 0.0f, 1.0f), ColorF(0.0f, 0.0f, 0.0f, 1.0f)};
    };

    // The one map, made and registered under its name on first use (again after the
    // simulation that held it was shut down).
    static MaterialPropertyMap* instance();

    // The index of the mapping of name (compared without regard to case), -1 when none.
    S32 indexOf(const char* name) const;

    // The mapping of a material name; null when none.
    const MaterialMapping* findEntry(const char* name) const { return entryAt(indexOf(name)); }

    // The mapping at an index; null outside the list.
    const MaterialMapping* entryAt(S32 index) const {
        return index >= 0 && U32(index) < mappings.size() ? &mappings[U32(index)] : nullptr;
    }

    // Defines (or redefines) the mapping of argv[0] from the entries that follow it
    // ("detail:", "environment:", "environmentCube:", "color:", "sound:").
    bool addMapping(S32 argc, const char** argv);

    // In the order the names were first defined.
    Vector<MaterialMapping> mappings;
};
