// Shape files that name what they do not hold are refused with "Error: bad shape file."
// and give no shape; cut and damaged copies of a real file load or are refused, never read
// outside their data.
#include "ts/tsShape.h"

#include "core/memStream.h"
#include "shapeTestFiles.h"
#include "support/capturedLog.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeBuffer.h"

#include <cstring>
#include <functional>

using namespace ShapeFiles;

namespace {

// The mesh made skinned in the description.
Mesh& skinned(Mesh& mesh) {
    // The skinned copy replaces the mesh in the description itself, and the reference returned
    // lets a case damage its skin in the same expression.
    mesh = skinnedMesh(mesh);
    return mesh;
}

// The cube with a sequence that animates the node's rotation over two keyframes.
ShapeDescription animatedCube() {
    // The tables are filled with exactly as many entries as the sequence needs, so taking one away
    // is enough for a refusal. A change to the keyframes or members here has to be matched in the
    // table sizes below.
    ShapeDescription shape = cubeShape();
    const S32 name = addName(shape, "spin");
    TSShape::Sequence spin = sequence(name);
    spin.numKeyframes = 2;
    // The bits of the two sets count different things: bit 0 is node 0 here, and object 0 in
    // visMatters.
    spin.rotationMatters.set(0);
    spin.baseRotation = 0;
    spin.visMatters.set(0);
    // State 0 belongs to the object itself, so the animated states start at 1. One object over two
    // keyframes takes states 1 and 2, which makes the three states set below.
    spin.baseObjectState = 1;
    spin.numTriggers = 1;
    spin.numGroundFrames = 2;
    shape.sequences.push_back(spin);
    shape.rots.resize(2);
    shape.objectStates.resize(3, {1.0f, 0, 0});
    shape.triggers.push_back({1, 0.5f});
    shape.groundTrans.resize(2);
    shape.groundRots.resize(2);
    return shape;
}

void setWord(std::string& file, U32 offset, U32 value) {
    // Copied as bytes, since the offset into the string need not be aligned for a U32. The four
    // bytes must lie inside the file.
    std::memcpy(&file[offset], &value, 4);
}

} // namespace

TEST_F(ShapeFileTest, RecordsNamingWhatTheShapeDoesNotHoldRefuseIt) {
    struct Case {
        const char* name;
        // Makes one fault in a fresh animatedCube, so that a refusal can be traced to it.
        std::function<void(ShapeDescription&)> damage;
    };
    const Case cases[] = {
        {"parent past the nodes", [](ShapeDescription& s) { s.nodes[0].parentIndex = 5; }},
        {"parents in a cycle",
         [](ShapeDescription& s) {
             // Node 0 has parent 1, node 1 has parent 2 and node 2 has parent 0. Each index is in
             // range on its own, so only following the chain reveals the fault.
             s.nodes = {node(0, 1), node(0, 2), node(0, 0)};
             s.subShapes[0].numNodes = 3;
         }},
        {"node name past the names", [](ShapeDescription& s) { s.nodes[0].nameIndex = 9; }},
        {"object meshes past the meshes", [](ShapeDescription& s) { s.objects[0].numMeshes = 3; }},
        {"object on a missing node", [](ShapeDescription& s) { s.objects[0].nodeIndex = 4; }},
        {"decal on no object",
         [](ShapeDescription& s) {
             s.decals.push_back({0, 0, 0, -1, -1});
         }},
        {"image-file list for a missing material",
         [](ShapeDescription& s) {
             s.iflMaterials.push_back({0, 4, 0, 0, 0});
         }},
        {"subshape objects past the objects",
         [](ShapeDescription& s) { s.subShapes[0].firstObject = 1; }},
        {"detail of a missing subshape", [](ShapeDescription& s) { s.details[1].subShapeNum = 1; }},
        {"negative detail slot", [](ShapeDescription& s) { s.details[1].objectDetailNum = -2; }},
        {"coarsest detail past the details", [](ShapeDescription& s) { s.smallestVisibleDL = 2; }},
        {"object without its state", [](ShapeDescription& s) { s.objectStates.clear(); }},
        {"primitive past the indices",
         [](ShapeDescription& s) { s.meshes[1].primitives[0].numElements = 9; }},
        {"index past the frame's vertices",
         [](ShapeDescription& s) { s.meshes[1].indices[2] = 8; }},
        {"merge index past the frame's vertices",
         [](ShapeDescription& s) {
             // The mesh has eight vertices, numbered 0 to 7. The 1 is in range, so the 8 alone is
             // at fault.
             s.meshes[1].mergeIndices = {1, 8};
         }},
        {"two frames of one frame's vertices",
         [](ShapeDescription& s) { s.meshes[1].numFrames = 2; }},
        {"too few texture coordinates", [](ShapeDescription& s) { s.meshes[1].tverts.resize(7); }},
        {"frames of no frame", [](ShapeDescription& s) { s.meshes[1].numMatFrames = 0; }},
        {"material past the list",
         [](ShapeDescription& s) { s.meshes[1].primitives[0].matIndex = 3; }},
        {"parent that comes later", [](ShapeDescription& s) { s.meshes[0].parent = 1; }},
        {"parent of itself", [](ShapeDescription& s) { s.meshes[0].parent = 0; }},
        {"child larger than its parent",
         [](ShapeDescription& s) {
             // Mesh 0 comes before mesh 1 and is thus allowed as its parent; what remains to
             // refuse is the ninth vertex.
             s.meshes[1].parent = 0;
             s.meshes[1].verts.resize(9);
         }},
        {"parent without a mesh",
         [](ShapeDescription& s) {
             // The parent index is in range and comes earlier, but the entry it names holds no
             // mesh.
             s.meshes[0] = Mesh();
             s.meshes[0].type = 9;
             s.meshes[1].parent = 0;
         }},
        {"skin influence past the rest pose",
         [](ShapeDescription& s) {
             Mesh& mesh = skinned(s.meshes[1]);
             // The size itself is the first index past the rest-pose vertices.
             mesh.skin.vertexIndices[0] = S32(mesh.skin.initialVerts.size());
         }},
        {"skin influence past the bones",
         [](ShapeDescription& s) { skinned(s.meshes[1]).skin.boneIndices[0] = 1; }},
        {"skin bone past the nodes",
         [](ShapeDescription& s) { skinned(s.meshes[1]).skin.nodeIndices[0] = 5; }},
        {"skin bones without transforms",
         [](ShapeDescription& s) { skinned(s.meshes[1]).skin.initialTransforms.clear(); }},
        {"skin frames past the rest pose",
         [](ShapeDescription& s) {
             Mesh& mesh = skinned(s.meshes[1]);
             // Vertices and normals are shortened together, so the two lists still agree in length
             // and only the frame's last vertex lacks its rest pose.
             mesh.skin.initialVerts.pop_back();
             mesh.skin.initialNorms.pop_back();
         }},
        {"rotation keyframes past the rotations", [](ShapeDescription& s) { s.rots.resize(1); }},
        {"object states past the states", [](ShapeDescription& s) { s.objectStates.resize(2); }},
        {"member past the objects", [](ShapeDescription& s) { s.sequences[0].visMatters.set(1); }},
        {"member past the nodes",
         [](ShapeDescription& s) { s.sequences[0].translationMatters.set(3); }},
        {"scale without a scale kind",
         [](ShapeDescription& s) {
             // The node is marked as scaled, but the sequence's flags name no kind of scale. The
             // two uniform scales are supplied so that a lack of data is not the reason for the
             // refusal.
             s.sequences[0].scaleMatters.set(0);
             s.uniformScales.resize(2);
         }},
        {"scale keyframes past the scales",
         [](ShapeDescription& s) {
             s.sequences[0].scaleMatters.set(0);
             // With the kind given, two keyframes need two aligned scales, and the table holds
             // one.
             s.sequences[0].flags = TSShape::SeqScaleAligned;
             s.alignedScales.resize(1);
         }},
        {"triggers past the triggers", [](ShapeDescription& s) { s.sequences[0].numTriggers = 2; }},
        {"ground frames before the start",
         [](ShapeDescription& s) { s.sequences[0].firstGroundFrame = -1; }},
        {"sequence name past the names",
         [](ShapeDescription& s) { s.sequences[0].nameIndex = 40; }},
        {"negative keyframe count", [](ShapeDescription& s) { s.sequences[0].numKeyframes = -1; }},
    };
    // If the undamaged shape were refused too, the refusals below would prove nothing.
    ASSERT_NE(load(animatedCube()), nullptr) << "the undamaged shape loads";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDescription shape = animatedCube();
        c.damage(shape);
        CapturedLog log;
        EXPECT_EQ(load(shape), nullptr);
        // Exactly one line: the loader reports a bad shape once, however many records the fault
        // affects.
        EXPECT_EQ(log.containing("Error: bad shape file.").size(), 1u);
    }
}

TEST_F(ShapeFileTest, HeaderAndTrailerFaultsRefuseTheShape) {
    const std::string good = buildShapeFile(animatedCube());
    const WordBuffer buffer = buildWordBuffer(animatedCube());
    // Four header words, 16 bytes, stand before the buffer, and the sequences follow it, starting
    // with their count. The stream starts in the header are counted in words, not bytes.
    const U32 bufferEnd = 16 + U32(buffer.words.size()) * 4;
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // Offset 16 is the first word of the buffer, the node count; the mesh count is its word 15 and
    // the name count its word 16. Four times 0x40000000 wraps to 0 in 32 bits, so a size check
    // that multiplied first would miss it. The last case steps back from the end over six words,
    // then over the eight letters of "cube.png" and the byte holding their length.
    const Case cases[] = {
        {"buffer larger than the file", [](std::string& f) { setWord(f, 4, 0x40000000); }},
        {"16-bit stream after the 8-bit one",
         [&](std::string& f) { setWord(f, 8, buffer.start8 + 1); }},
        {"8-bit stream past the buffer",
         [&](std::string& f) { setWord(f, 12, U32(buffer.words.size()) + 1); }},
        {"huge node count", [](std::string& f) { setWord(f, 16, 0x7FFFFFFF); }},
        {"negative mesh count", [](std::string& f) { setWord(f, 16 + 15 * 4, 0xFFFFFFFF); }},
        {"more names than texts", [](std::string& f) { setWord(f, 16 + 16 * 4, 40); }},
        {"huge sequence count", [=](std::string& f) { setWord(f, bufferEnd, 0x10000000); }},
        {"cut inside the sequences", [=](std::string& f) { f.resize(bufferEnd + 30); }},
        {"cut inside the material list", [](std::string& f) { f.resize(f.size() - 3); }},
        {"empty material name",
         [](std::string& f) { f[f.size() - 4 * 6 - 9] = 0; }}, // the length of "cube.png"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = good;
        c.damage(file);
        CapturedLog log;
        EXPECT_EQ(load("damaged.dts", file), nullptr);
        EXPECT_EQ(log.containing("Error: bad shape file.").size(), 1u);
    }
}

TEST_F(ShapeFileTest, CutAndFlippedCopiesOfARealFileLoadOrAreRefused) {
    const std::string good = buildShapeFile(animatedCube());
    // The lengths run from 0 to one byte short of the whole file. None of these copies may load,
    // because even the last byte belongs to the material list.
    for (U32 length = 0; length < good.size(); length += 1) {
        SCOPED_TRACE(length);
        CapturedLog log;
        // The stream lives only inside the lambda, so it is gone before the result is looked at.
        // It is told the cut length although the remaining bytes are still in memory behind it,
        // which means its own limit has to stop the reading.
        std::unique_ptr<ResourceInstance> shape([&] {
            MemStream stream(length, const_cast<char*>(good.data()), true, false);
            return constructTSShape(stream);
        }());
        EXPECT_EQ(shape, nullptr);
        // Just "Error" is searched for, as a cut can be noticed at different stages with different
        // messages.
        EXPECT_FALSE(log.containing("Error").empty());
    }
    U32 refused = 0;
    for (U32 offset = 0; offset < good.size(); ++offset) {
        // The three patterns flip a whole byte, its lowest bit or its highest bit. This gives
        // small steps such as an index one too high as well as large or negative values.
        for (U8 pattern : {U8(0xFF), U8(0x01), U8(0x80)}) {
            SCOPED_TRACE(offset);
            std::string file = good;
            file[offset] = char(file[offset] ^ pattern);
            CapturedLog log;
            MemStream stream(U32(file.size()), file.data(), true, false);
            std::unique_ptr<ResourceInstance> shape(constructTSShape(stream));
            // A flipped byte may still give a valid shape, for example in a coordinate, so loading
            // is allowed. What is required is that a refusal gets logged.
            if (!shape) {
                ++refused;
                EXPECT_FALSE(log.containing("Error").empty());
            }
        }
    }
    // Keeps the loop from passing with a loader that accepts whatever it is given.
    EXPECT_GT(refused, 0u);
}

TEST(TSShapeBuffer, StreamsEndWhereTheNextBegins) {
    U32 words[3] = {7, 0x00020001, 0x63006261}; // one word in each stream; bytes "ab\0c"
    // After the word count come the words at which the 16-bit and the 8-bit stream start: word 0
    // is the 32-bit stream, word 1 the 16-bit one and word 2 the bytes.
    TSShapeBuffer buffer(words, 3, 1, 2);
    buffer.startPass(nullptr, 0);
    EXPECT_EQ(buffer.read32(), 7u);
    // The low half of 0x00020001 comes first, so the reads give 1 and then 2.
    EXPECT_EQ(buffer.read16(), 1u);
    EXPECT_EQ(buffer.read16(), 2u);
    EXPECT_EQ(std::string(buffer.readString()), "ab");
    EXPECT_FALSE(buffer.failed());
    EXPECT_EQ(buffer.readString(), nullptr); // "c" has no NUL inside the stream
    EXPECT_TRUE(buffer.failed());
    // A new pass goes back to the start of the streams, so the 7 is read a second time.
    buffer.startPass(nullptr, 0);
    EXPECT_EQ(buffer.read32(), 7u);
    // The next word in memory is 0x00020001, but it belongs to the 16-bit stream, so the read
    // gives 0 and marks the buffer as failed.
    EXPECT_EQ(buffer.read32(), 0u); // past the 32-bit stream
    EXPECT_TRUE(buffer.failed());
}

TEST(TSMeshWriter, RefusesPrimitivesItsSixteenBitWordsCannotHold) {
    TSMesh mesh;
    // 70000 is more than the 65535 a 16-bit word can hold. The first primitive fits, so the mesh
    // can be written while it is the only one in the list and is refused once the second is
    // included.
    MeshPrimitive primitives[] = {{0, 3, 0}, {3, 70000, MeshPrimitive::Strip}};
    mesh.primitives.set(primitives, 1);
    TSShapeBufferWriter writer;
    EXPECT_TRUE(mesh.writeToBuffer(writer));
    mesh.primitives.set(primitives, 2);
    TSShapeBufferWriter second;
    EXPECT_FALSE(mesh.writeToBuffer(second));
}
