// Fuzz target: material lists in the ".dml" text form and in the embedded form of model
// files, and the shape material list that follows a shape's sequences.
#include "core/memStream.h"
#include "dgl/materialList.h"
#include "ts/tsMaterialList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<U8> bytes(data, data + size);
    MemStream text(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    delete constructMaterialList(text);
    MemStream embedded(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    MaterialList list;
    list.readFrom(embedded);
    MemStream shapeForm(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    TSMaterialList shapeList;
    if (shapeList.read(shapeForm) && shapeList.flags.size() != shapeList.size()) {
        __builtin_trap();
    }
    return 0;
}
