// Fuzz target: material lists in the ".dml" text form and in the embedded form of model
// files, and the shape material list that follows a shape's sequences. Seeds: a text list,
// an embedded list written field by field (the program writes neither), and a shape's list
// written by the shape tests' writer.
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "memoryWriter.h"
#include "content/shapeFiles.h"
#include "dgl/materialList.h"
#include "ts/tsMaterialList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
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

FUZZ_SEEDS(seeds) {
    seeds.add("names.dml",
              std::string("skin.png\r\ndir/face.jpg\r\nglow.ifl\r\n\r\nafter.png\r\n"));
    seeds.add("embedded.bin", writtenToMemory([](Stream& stream) {
                  const char* names[] = {"skin.png", "textures\\face.jpg", "glow.ifl"};
                  bool ok = stream.write(U8(1)) && stream.write(U32(3));
                  for (const char* name : names) {
                      ok = ok && stream.writeSizedString(name);
                  }
                  return ok;
              }));
    // The material list of a shape file: what follows its word buffer and sequence count.
    ShapeFiles::ShapeDescription shape;
    shape.materials = {{"skin.png", 0x4, 2, -1, 1, 4.0f, 0.5f},
                       {"glow.ifl", 0x08000000},
                       {"detail.png", 0x20000000}};
    const std::string file = ShapeFiles::buildShapeFile(shape);
    const size_t words = ShapeFiles::buildWordBuffer(shape).words.size();
    seeds.add("shape-list.bin", file.substr(16 + words * 4 + 4));
}
