// The ".dts" test writer: every record field by field, in the file's order.
#include "content/shapeFiles.h"

#include "ts/tsDecalMesh.h"
#include "ts/tsMesh.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsShapeBuffer.h"

#include <cstring>
#include <initializer_list>

namespace ShapeFiles {

namespace {

// Shifts fix the order as little-endian on any host: 0x01020304 is written as 04 03 02 01.
void putU32(std::string& out, U32 value) {
    for (int i = 0; i < 4; ++i) {
        out += char((value >> (8 * i)) & 0xFF);
    }
}

// Writes the bit pattern, not a converted number: 1.0f is 0x3F800000. memcpy avoids the aliasing
// trouble of a pointer cast.
void putF32(std::string& out, F32 value) {
    U32 bits;
    std::memcpy(&bits, &value, 4);
    putU32(out, bits);
}

// Writes no count. The reader has to know the length from the count table at the start of the
// buffer or from a partner list.
void writePoints(TSShapeBufferWriter& writer, const std::vector<Point3F>& points) {
    for (const Point3F& p : points) {
        writer.writeF32(p.x);
        writer.writeF32(p.y);
        writer.writeF32(p.z);
    }
}

// Components go to the writer's 16-bit section, not among the words; the cast keeps the bits, so
// -1 becomes 0xFFFF.
void writeQuats(TSShapeBufferWriter& writer, const std::vector<ShortQuat>& quats) {
    for (const ShortQuat& q : quats) {
        writer.write16(U16(q.x));
        writer.write16(U16(q.y));
        writer.write16(U16(q.z));
        writer.write16(U16(q.w));
    }
}

void writeBox(TSShapeBufferWriter& writer, const Box3F& box) {
    writePoints(writer, {box.min, box.max});
}

// Hands the array the vector's own pointer, so the vector must stay alive and keep its size until
// the mesh has been written. set takes a non-const pointer, hence the cast.
template <class T> void lend(TSBlockArray<T>& array, const std::vector<T>& items) {
    array.set(const_cast<T*>(items.data()), U32(items.size()));
}

// Fills just the skin's own arrays; writeMesh sets the fields that it shares with other meshes.
void describeSkin(TSSkinMesh& mesh, const Skin& skin) {
    lend(mesh.initialVerts, skin.initialVerts);
    lend(mesh.initialNorms, skin.initialNorms);
    lend(mesh.initialTransforms, skin.initialTransforms);
    lend(mesh.vertexIndices, skin.vertexIndices);
    lend(mesh.boneIndices, skin.boneIndices);
    lend(mesh.weights, skin.weights);
    lend(mesh.nodeIndices, skin.nodeIndices);
}

// Decal meshes have a record and a writer of their own, without vertices. writeMesh has already
// written the type word when it calls this.
void writeDecalMesh(TSShapeBufferWriter& writer, const Mesh& description) {
    TSDecalMeshRecord mesh;
    lend(mesh.decalPrimitives, description.primitives);
    lend(mesh.decalIndices, description.indices);
    lend(mesh.frameStartPrimitives, description.frameStartPrimitives);
    lend(mesh.texGenS, description.texGenS);
    lend(mesh.texGenT, description.texGenT);
    mesh.materialIndex = description.materialIndex;
    mesh.writeDecalToBuffer(writer);
}

// Writes the bare type word first, since it decides what follows: types above SortedMeshType have
// no record after it, decals take their own path, and the others are copied into a matching TSMesh
// object that writes itself.
void writeMesh(TSShapeBufferWriter& writer, const Mesh& description) {
    writer.write32(description.type);
    if (description.type > TSMesh::SortedMeshType) {
        return;
    }
    if (description.type == TSMesh::DecalMeshType) {
        writeDecalMesh(writer, description);
        return;
    }
    // One object of each class is made, and the reference below selects the one that fits the
    // type; the later assignments go through it.
    TSSkinMesh skinned;
    TSSortedMesh sorted;
    TSMesh plain;
    const bool skin = description.type == TSMesh::SkinMeshType;
    if (skin) {
        describeSkin(skinned, description.skin);
    }
    TSMesh& mesh = skin                                         ? static_cast<TSMesh&>(skinned)
                   : description.type == TSMesh::SortedMeshType ? static_cast<TSMesh&>(sorted)
                                                                : plain;
    // Type and flags share this word, so flags must keep clear of the bits that hold the type. The
    // type word written above carries no flags.
    mesh.meshType = description.type | description.flags;
    mesh.numFrames = description.numFrames;
    mesh.numMatFrames = description.numMatFrames;
    mesh.parent = description.parent;
    mesh.bounds = description.bounds;
    mesh.center = description.center;
    mesh.radius = description.radius;
    mesh.verts.set(const_cast<Point3F*>(description.verts.data()), description.verts.size());
    mesh.tverts.set(const_cast<Point2F*>(description.tverts.data()), description.tverts.size());
    mesh.norms.set(const_cast<Point3F*>(description.norms.data()), description.norms.size());
    mesh.primitives.set(const_cast<MeshPrimitive*>(description.primitives.data()),
                        description.primitives.size());
    mesh.indices.set(const_cast<U16*>(description.indices.data()), description.indices.size());
    mesh.mergeIndices.set(const_cast<U16*>(description.mergeIndices.data()),
                          description.mergeIndices.size());
    mesh.vertsPerFrame = description.vertsPerFrame;
    // Set whatever the type is, but written only when mesh refers to sorted.
    lend(sorted.clusters, description.clusters);
    lend(sorted.startCluster, description.startCluster);
    lend(sorted.firstVerts, description.firstVerts);
    lend(sorted.numVerts, description.numVerts);
    lend(sorted.firstTVerts, description.firstTVerts);
    sorted.alwaysWriteDepth = description.alwaysWriteDepth;
    mesh.writeToBuffer(writer);
}

// Two leading words, a zero and the word count, go before the bits, so a set takes WordCount + 2
// words in the file.
void writeIndexSet(std::string& out, const TSIndexSet& set) {
    putU32(out, 0);
    putU32(out, TSIndexSet::WordCount);
    for (U32 i = 0; i < TSIndexSet::WordCount; ++i) {
        putU32(out, set.word(i));
    }
}

// nameIndex must stay first and four bytes long: buildSequenceFile cuts it off the front of this
// record.
void writeSequence(std::string& out, const TSShape::Sequence& s) {
    putU32(out, U32(s.nameIndex));
    putU32(out, s.flags);
    putU32(out, U32(s.numKeyframes));
    putF32(out, s.duration);
    // The order of this list is the order in the file. The casts below keep the bits of negative
    // values, so -1 is written as 0xFFFFFFFF.
    const S32 fields[] = {
        s.priority,  s.firstGroundFrame, s.numGroundFrames, s.baseRotation, s.baseTranslation,
        s.baseScale, s.baseObjectState,  s.baseDecalState,  s.firstTrigger, s.numTriggers};
    for (S32 field : fields) {
        putU32(out, U32(field));
    }
    putF32(out, s.toolBegin);
    // As above, the order here is the file's; swapping two sets would silently animate the wrong
    // channels.
    const TSIndexSet* sets[] = {&s.rotationMatters, &s.translationMatters, &s.scaleMatters,
                                &s.decalMatters,    &s.iflMatters,         &s.visMatters,
                                &s.frameMatters,    &s.matFrameMatters};
    for (const TSIndexSet* set : sets) {
        writeIndexSet(out, *set);
    }
}

// After a leading byte and the count, each property is a table over all materials: for two
// materials, both names, then both flags, then both reflectance maps. The loops therefore cannot
// be merged into one.
void writeMaterials(std::string& out, const std::vector<Material>& materials) {
    out += char(1);
    putU32(out, U32(materials.size()));
    for (const Material& material : materials) {
        // The length takes a single byte and no terminator follows, so a name can have at most 255
        // bytes.
        out += char(material.name.size());
        out += material.name;
    }
    for (const Material& m : materials) {
        putU32(out, m.flags);
    }
    for (const Material& m : materials) {
        putU32(out, U32(m.reflectanceMap));
    }
    for (const Material& m : materials) {
        putU32(out, U32(m.bumpMap));
    }
    for (const Material& m : materials) {
        putU32(out, U32(m.detailMap));
    }
    for (const Material& m : materials) {
        putF32(out, m.detailScale);
    }
    for (const Material& m : materials) {
        putF32(out, m.reflectionAmount);
    }
}

// The order of the braces at each call is the order of the words in the file.
void writeWords(TSShapeBufferWriter& writer, std::initializer_list<S32> fields) {
    for (S32 field : fields) {
        writer.writeS32(field);
    }
}

// The writeRecords overloads are chosen by element type and write no count; buildWordBuffer puts
// all counts at the start. Each names its fields one by one, so that the file does not depend on
// the layout of the structs in memory.
void writeRecords(TSShapeBufferWriter& writer, const std::vector<TSShape::Node>& nodes) {
    for (const TSShape::Node& n : nodes) {
        writeWords(writer,
                   {n.nameIndex, n.parentIndex, n.firstObject, n.firstChild, n.nextSibling});
    }
}

void writeRecords(TSShapeBufferWriter& writer, const std::vector<TSShape::Object>& objects) {
    for (const TSShape::Object& o : objects) {
        writeWords(writer, {o.nameIndex, o.numMeshes, o.startMeshIndex, o.nodeIndex, o.nextSibling,
                            o.firstDecal});
    }
}

void writeRecords(TSShapeBufferWriter& writer, const std::vector<TSShape::Decal>& decals) {
    for (const TSShape::Decal& d : decals) {
        writeWords(writer,
                   {d.nameIndex, d.numMeshes, d.startMeshIndex, d.objectIndex, d.nextSibling});
    }
}

void writeRecords(TSShapeBufferWriter& writer, const std::vector<TSShape::IflMaterial>& materials) {
    for (const TSShape::IflMaterial& m : materials) {
        writeWords(writer,
                   {m.nameIndex, m.materialSlot, m.firstFrame, m.firstFrameOff, m.numFrames});
    }
}

// Visibility is a float and the two indices are integers, so the record cannot go through
// writeWords as a whole.
void writeRecords(TSShapeBufferWriter& writer, const std::vector<TSShape::ObjectState>& states) {
    for (const TSShape::ObjectState& s : states) {
        writer.writeF32(s.vis);
        writeWords(writer, {s.frameIndex, s.matFrameIndex});
    }
}

void writeRecords(TSShapeBufferWriter& writer, const std::vector<S32>& values) {
    for (S32 value : values) {
        writer.writeS32(value);
    }
}

void writeRecords(TSShapeBufferWriter& writer, const std::vector<TSShape::Trigger>& triggers) {
    for (const TSShape::Trigger& t : triggers) {
        writer.write32(t.state);
        writer.writeF32(t.pos);
    }
}

// Seven words for each level: three integers, three floats and the polygon count.
void writeRecords(TSShapeBufferWriter& writer, const std::vector<TSShape::Detail>& details) {
    for (const TSShape::Detail& d : details) {
        writeWords(writer, {d.nameIndex, d.subShapeNum, d.objectDetailNum});
        writer.writeF32(d.size);
        writer.writeF32(d.averageError);
        writer.writeF32(d.maxError);
        writer.writeS32(d.polyCount);
    }
}

} // namespace

// Joins the writer's three sections into one run of words: 32-bit, then 16-bit, then 8-bit data.
// start16 and start8 count in words. With 10 words, 5 halves and 6 bytes, start16 is 10, the
// halves take 3 words, start8 is 13 and the bytes take 2, for 15 in all.
WordBuffer packWordBuffer(const TSShapeBufferWriter& writer) {
    WordBuffer buffer;
    buffer.words.assign(writer.words(), writer.words() + writer.wordCount());
    buffer.start16 = U32(buffer.words.size());
    // Rounds up to whole words: 5 halves are 10 bytes, and (10 + 3) / 4 is 3. The vector starts
    // zeroed, so the two spare bytes are zero and the same shape gives the same file.
    std::vector<U32> halves((writer.halfCount() * 2 + 3) / 4);
    std::memcpy(halves.data(), writer.halves(), writer.halfCount() * 2);
    buffer.words.insert(buffer.words.end(), halves.begin(), halves.end());
    buffer.start8 = U32(buffer.words.size());
    std::vector<U32> bytes((writer.byteCount() + 3) / 4);
    std::memcpy(bytes.data(), writer.bytes(), writer.byteCount());
    buffer.words.insert(buffer.words.end(), bytes.begin(), bytes.end());
    return buffer;
}

// Writes the whole shape apart from its sequences and materials. The order of the calls is the
// file format: a reader has no tags to go by, just the counts at the front and a guard after each
// section, so moving, adding or dropping a call shifts all that follows.
WordBuffer buildWordBuffer(const ShapeDescription& shape) {
    TSShapeBufferWriter writer;
    // Seventeen counts and the two smallest-visible values. Some lists have no count here and must
    // match a partner in length: arbScaleRots goes with arbScaleFactors, and groundRots with
    // groundTrans.
    const S32 counts[] = {
        S32(shape.nodes.size()),         S32(shape.objects.size()),
        S32(shape.decals.size()),        S32(shape.subShapes.size()),
        S32(shape.iflMaterials.size()),  S32(shape.rots.size()),
        S32(shape.trans.size()),         S32(shape.uniformScales.size()),
        S32(shape.alignedScales.size()), S32(shape.arbScaleFactors.size()),
        S32(shape.groundTrans.size()),   S32(shape.objectStates.size()),
        S32(shape.decalStates.size()),   S32(shape.triggers.size()),
        S32(shape.details.size()),       S32(shape.meshes.size()),
        S32(shape.names.size()),         shape.smallestVisibleSize,
        shape.smallestVisibleDL,
    };
    for (S32 count : counts) {
        writer.writeS32(count);
    }
    writer.writeGuard();
    writer.writeF32(shape.radius);
    writer.writeF32(shape.tubeRadius);
    writePoints(writer, {shape.center});
    writeBox(writer, shape.bounds);
    writer.writeGuard();
    writeRecords(writer, shape.nodes);
    writer.writeGuard();
    writeRecords(writer, shape.objects);
    writer.writeGuard();
    writeRecords(writer, shape.decals);
    writer.writeGuard();
    writeRecords(writer, shape.iflMaterials);
    writer.writeGuard();
    // Three tables of firsts, a guard, three tables of counts, a guard.
    S32 SubShape::*const tables[] = {&SubShape::firstNode,  &SubShape::firstObject,
                                     &SubShape::firstDecal, &SubShape::numNodes,
                                     &SubShape::numObjects, &SubShape::numDecals};
    // Written table by table, not sub-shape by sub-shape: for two sub-shapes, both firstNode
    // values come before either firstObject. The guards fall after t = 2 and t = 5.
    for (U32 t = 0; t < 6; ++t) {
        for (const SubShape& s : shape.subShapes) {
            writer.writeS32(s.*tables[t]);
        }
        if (t % 3 == 2) {
            writer.writeGuard();
        }
    }
    // Default poses have no count of their own; the reader expects one for each node. The copies
    // are cut or extended to that length, so a shape such as cubeShape, which sets none, still
    // gets its one entry.
    std::vector<ShortQuat> defaultRots = shape.defaultRots;
    std::vector<Point3F> defaultTrans = shape.defaultTrans;
    defaultRots.resize(shape.nodes.size());
    defaultTrans.resize(shape.nodes.size());
    writeQuats(writer, defaultRots);
    writePoints(writer, defaultTrans);
    // Translations come before rotations here, the reverse of the default poses just above and of
    // the count table.
    writePoints(writer, shape.trans);
    writeQuats(writer, shape.rots);
    writer.writeGuard();
    for (F32 scale : shape.uniformScales) {
        writer.writeF32(scale);
    }
    writePoints(writer, shape.alignedScales);
    writePoints(writer, shape.arbScaleFactors);
    writeQuats(writer, shape.arbScaleRots);
    writer.writeGuard();
    writePoints(writer, shape.groundTrans);
    writeQuats(writer, shape.groundRots);
    writer.writeGuard();
    writeRecords(writer, shape.objectStates);
    writer.writeGuard();
    writeRecords(writer, shape.decalStates);
    writer.writeGuard();
    writeRecords(writer, shape.triggers);
    writer.writeGuard();
    writeRecords(writer, shape.details);
    writer.writeGuard();
    for (const Mesh& mesh : shape.meshes) {
        writeMesh(writer, mesh);
    }
    writer.writeGuard();
    for (const std::string& name : shape.names) {
        // The + 1 includes the terminating zero, which separates one name from the next. Name
        // indices elsewhere count names in this order, not bytes.
        writer.writeArray8(name.c_str(), U32(name.size() + 1));
    }
    writer.writeGuard();

    return packWordBuffer(writer);
}

// Four header words come first: the version word, the size of the buffer in words and the starts
// of its 16-bit and 8-bit sections. Sequences and materials follow the buffer as plain bytes and
// are in none of those sizes.
std::string buildShapeFile(const ShapeDescription& shape) {
    const WordBuffer buffer = buildWordBuffer(shape);
    std::string out;
    putU32(out, shape.versionWord);
    putU32(out, U32(buffer.words.size()));
    putU32(out, buffer.start16);
    putU32(out, buffer.start8);
    for (U32 word : buffer.words) {
        putU32(out, word);
    }
    putU32(out, U32(shape.sequences.size()));
    for (const TSShape::Sequence& sequence : shape.sequences) {
        writeSequence(out, sequence);
    }
    writeMaterials(out, shape.materials);
    return out;
}

namespace {

// A 32-bit length and no terminator, unlike the one-byte length of material names and the
// zero-ended names in the word buffer.
void putName(std::string& out, const std::string& name) {
    putU32(out, U32(name.size()));
    out += name;
}

// Low byte first, in line with the other data, as a sequence file has no separate 16-bit section.
// The U16 cast comes before the shift so that no sign bits are drawn in: -2 gives FE FF.
void putQuats(std::string& out, const std::vector<ShortQuat>& quats) {
    for (const ShortQuat& q : quats) {
        const S16 parts[] = {q.x, q.y, q.z, q.w};
        for (S16 part : parts) {
            out.push_back(char(U16(part) & 0xFF));
            out.push_back(char(U16(part) >> 8));
        }
    }
}

void putPoints(std::string& out, const std::vector<Point3F>& points) {
    for (const Point3F& p : points) {
        putF32(out, p.x);
        putF32(out, p.y);
        putF32(out, p.z);
    }
}

} // namespace

// One plain byte stream without guards: each table has its own count directly in front, so the
// order of the calls is again the format. sequenceNames must hold an entry for every sequence.
std::string buildSequenceFile(const SequenceFileDescription& file) {
    std::string out;
    putU32(out, file.version);
    putU32(out, U32(file.nodeNames.size()));
    for (const std::string& name : file.nodeNames) {
        putName(out, name);
    }
    putU32(out, 0);
    putU32(out, file.storedCount);
    putU32(out, U32(file.rots.size()));
    putQuats(out, file.rots);
    putU32(out, U32(file.trans.size()));
    putPoints(out, file.trans);
    putU32(out, U32(file.uniformScales.size()));
    for (F32 scale : file.uniformScales) {
        putF32(out, scale);
    }
    putU32(out, U32(file.alignedScales.size()));
    putPoints(out, file.alignedScales);
    // One count serves both lists, which must be equally long. The rotations come before the
    // factors, the reverse of buildWordBuffer.
    putU32(out, U32(file.arbScaleFactors.size()));
    putQuats(out, file.arbScaleRots);
    putPoints(out, file.arbScaleFactors);
    putU32(out, U32(file.groundTrans.size()));
    putPoints(out, file.groundTrans);
    putQuats(out, file.groundRots);
    putU32(out, 0);
    putU32(out, U32(file.sequences.size()));
    for (size_t i = 0; i < file.sequences.size(); ++i) {
        // The name is given as text because this file has no name table to index, which is why the
        // record below loses its first field.
        putName(out, file.sequenceNames[i]);
        std::string record;
        writeSequence(record, file.sequences[i]);
        out += record.substr(4); // without nameIndex
    }
    // Files of version 8 and below end after the sequences, even if the description holds
    // triggers.
    if (file.version > 8) {
        putU32(out, U32(file.triggers.size()));
        for (const TSShape::Trigger& trigger : file.triggers) {
            putU32(out, trigger.state);
            putF32(out, trigger.pos);
        }
    }
    return out;
}

// The tree is given by parentIndex alone, -1 for a root; the links to objects, children and
// siblings stay at -1.
TSShape::Node node(S32 nameIndex, S32 parentIndex) {
    return {nameIndex, parentIndex, -1, -1, -1};
}

// The object owns the meshes from startMeshIndex to startMeshIndex + numMeshes - 1, one for each
// detail level. The links to a sibling and to decals stay at -1.
TSShape::Object object(S32 nameIndex, S32 numMeshes, S32 startMeshIndex, S32 nodeIndex) {
    return {nameIndex, numMeshes, startMeshIndex, nodeIndex, -1, -1};
}

// objectDetailNum picks the mesh within each object: 1 means the mesh at startMeshIndex + 1. The
// error and polygon figures are fixed values, not measured ones.
TSShape::Detail detail(S32 nameIndex, S32 subShapeNum, S32 objectDetailNum, F32 size) {
    return {nameIndex, subShapeNum, objectDetailNum, size, 0.0f, -1.0f, 0};
}

TSShape::Sequence sequence(S32 nameIndex) {
    // The empty braces give every field a defined start, so that no stray memory gets into the
    // file; callers set just what they need.
    TSShape::Sequence s{};
    s.nameIndex = nameIndex;
    s.duration = 1.0f;
    s.firstTrigger = 0;
    return s;
}

// Makes one primitive of all the indices. Bounds and center follow the vertices, while normals,
// texture coordinates and radius are the same fixed values for every mesh. The normals and texture
// coordinates need one entry per vertex, as the indices address all three lists.
Mesh triangleMesh(const std::vector<Point3F>& verts, const std::vector<U16>& indices, U32 material,
                  bool strip) {
    Mesh mesh;
    mesh.verts = verts;
    mesh.norms.assign(verts.size(), Point3F(0.0f, 0.0f, 1.0f));
    mesh.tverts.assign(verts.size(), Point2F(0.5f, 0.5f));
    mesh.vertsPerFrame = S32(verts.size());
    mesh.indices = indices;
    MeshPrimitive primitive;
    primitive.start = 0;
    primitive.numElements = U32(indices.size());
    // The material number shares this word with the draw type, so it must stay below the bits that
    // the type uses.
    primitive.matIndex = material | (strip ? MeshPrimitive::Strip : MeshPrimitive::Triangles);
    mesh.primitives.push_back(primitive);
    for (const Point3F& v : verts) {
        mesh.bounds.growToIncludePoint(v);
    }
    mesh.center = mesh.bounds.center();
    mesh.radius = 1.0f;
    return mesh;
}

// Returns the index that nodes, objects, details and sequences use as nameIndex. Names are not
// merged: adding one twice gives two entries.
S32 addName(ShapeDescription& shape, const std::string& name) {
    shape.names.push_back(name);
    return S32(shape.names.size() - 1);
}

// Works on its own copy, so the caller's mesh is unchanged. Every vertex is tied with full weight
// to a single bone, node 0, which makes the skin move rigidly with that node.
Mesh skinnedMesh(Mesh mesh) {
    mesh.type = TSMesh::SkinMeshType;
    mesh.skin = Skin();
    mesh.skin.initialVerts = mesh.verts;
    mesh.skin.initialNorms = mesh.norms;
    mesh.skin.initialTransforms.assign(1, Matrix44F(true));
    mesh.skin.nodeIndices = {0};
    // The three lists run in parallel: entry v says that vertex v follows bone 0 with weight 1. A
    // vertex with two bones would take two entries.
    for (S32 v = 0; v < S32(mesh.verts.size()); ++v) {
        mesh.skin.vertexIndices.push_back(v);
        mesh.skin.boneIndices.push_back(0);
        mesh.skin.weights.push_back(1.0f);
    }
    // The vertices now live in the skin's initial lists. Cleared last, since the copies and the
    // loop above read them; vertsPerFrame keeps the number.
    mesh.verts.clear();
    mesh.norms.clear();
    return mesh;
}

// A cube of side 2 around the origin, with one node, one object and two detail levels.
ShapeDescription cubeShape() {
    ShapeDescription shape;
    shape.bounds = Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1));
    // The distance from the centre to a corner, the square root of 3.
    shape.radius = 1.7320508f;
    const S32 root = addName(shape, "root");
    const S32 cube = addName(shape, "cube");
    const S32 fine = addName(shape, "detail2");
    const S32 coarse = addName(shape, "detail1");
    shape.nodes.push_back(node(root, -1));
    // Two meshes from index 0, on node 0. The details below select them by their third argument,
    // so the meshes must be added fine first, then coarse.
    shape.objects.push_back(object(cube, 2, 0, 0));
    // The firsts of nodes, objects and decals, then their counts: one node, one object, no decals.
    shape.subShapes.push_back({0, 0, 0, 1, 1, 0});
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.details.push_back(detail(fine, 0, 0, 64.0f));
    shape.details.push_back(detail(coarse, 0, 1, 16.0f));
    // The index of the coarse level, the last one in the details list.
    shape.smallestVisibleDL = 1;
    // Corners 0 to 3 go round the bottom, and corner i + 4 lies directly above corner i.
    const std::vector<Point3F> corners = {
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
    };
    // Two triangles for each face, 36 indices in all: bottom, top, then the sides at y = -1, x =
    // 1, y = 1 and x = -1.
    const std::vector<U16> faces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                    1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    shape.meshes.push_back(triangleMesh(corners, faces, 0));
    // Two triangles against the fine mesh's twelve, so the levels can be told apart by count. All
    // eight corners are still passed, which keeps the bounds the same.
    shape.meshes.push_back(triangleMesh(corners, {0, 2, 1, 4, 5, 6}, 0));
    shape.materials.push_back({"cube.png"});
    return shape;
}

// A chain of three nodes carrying two one-mesh objects, with two sequences that between them use
// rotation, translation, visibility, frame, trigger and ground tables.
ShapeDescription skeletonShape() {
    ShapeDescription shape;
    shape.bounds = Box3F(Point3F(-1, -1, 0), Point3F(1, 1, 4));
    shape.center = Point3F(0, 0, 2);
    shape.radius = 2.0f;
    const S32 pelvis = addName(shape, "Bip01 Pelvis");
    const S32 spine = addName(shape, "Bip01 Spine");
    const S32 eye = addName(shape, "eye");
    const S32 body = addName(shape, "body");
    const S32 flag = addName(shape, "flag");
    const S32 detailName = addName(shape, "detail100");
    const S32 run = addName(shape, "run");
    const S32 wave = addName(shape, "wave");
    // Each second argument is the parent's index: the spine hangs from node 0 and the eye from
    // node 1. Parents stand before their children.
    shape.nodes = {node(pelvis, -1), node(spine, 0), node(eye, 1)};
    shape.defaultRots.assign(3, ShortQuat());
    // Offsets from the parent: without rotations the eye ends up at a height of 1 + 2 + 0.5 = 3.5.
    shape.defaultTrans = {{0, 0, 1}, {0, 0, 2}, {0, 0, 0.5f}};
    shape.objects = {object(body, 1, 0, 1), object(flag, 1, 1, 0)};
    shape.subShapes.push_back({0, 0, 0, 3, 2, 0});
    // The first states are the resting ones, one for each object in order. States of sequences
    // come after them.
    shape.objectStates = {{1.0f, 0, 0}, {1.0f, 0, 0}};
    shape.details.push_back(detail(detailName, 0, 0, 100.0f));
    shape.meshes.push_back(triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0));
    shape.meshes.push_back(triangleMesh({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2}, 0));
    shape.materials.push_back({"skin.png"});

    TSShape::Sequence running = sequence(run);
    running.flags = TSShape::SeqCyclic | TSShape::SeqGroundTransform;
    running.numKeyframes = 4;
    // The bits are indices: rotation and translation count nodes, so the spine turns and the
    // pelvis moves; visibility and frame count objects, so both concern the flag.
    running.rotationMatters.set(1);
    running.translationMatters.set(0);
    running.visMatters.set(1);
    running.frameMatters.set(1);
    // The bases are read before the loop appends its keys, so they name the first key: 0 for
    // rotations and translations, 2 for object states, behind the two resting ones.
    running.baseRotation = S32(shape.rots.size());
    running.baseTranslation = S32(shape.trans.size());
    running.baseObjectState = S32(shape.objectStates.size());
    ShortQuat quarterTurn; // 90 degrees about z
    // A quaternion holds the sine and cosine of half the angle: 0.70711 times 32767 is 23169 when
    // cut to an integer, for both z and w.
    quarterTurn.z = 23169;
    quarterTurn.w = 23169;
    const F32 visibility[4] = {1, 1, 0, 0};
    // One key per table and step is enough because each channel has a single bit set; numKeyframes
    // must equal the number of steps. The flag is visible for keys 0 and 1 and hidden for 2 and 3.
    for (S32 k = 0; k < 4; ++k) {
        shape.rots.push_back(quarterTurn);
        shape.trans.push_back(Point3F(F32(k), F32(k), F32(1 + k)));
        shape.objectStates.push_back({visibility[k], k, 0});
    }
    // Taken before the pushes, so it is the index of the first of the four; numTriggers has to
    // match their number.
    running.firstTrigger = S32(shape.triggers.size());
    running.numTriggers = 4;
    shape.triggers.push_back({1u | 0x80000000u, 0.25f});
    shape.triggers.push_back({2u | 0x80000000u, 0.5f});
    shape.triggers.push_back({3u | 0x80000000u | 0x40000000u, 0.75f});
    shape.triggers.push_back({4u, 0.9f});
    running.firstGroundFrame = S32(shape.groundTrans.size());
    // Must match the two entries given to both ground lists below.
    running.numGroundFrames = 2;
    shape.groundTrans = {{1, 0, 0}, {2, 0, 0}};
    shape.groundRots.assign(2, ShortQuat());
    shape.sequences.push_back(running);

    TSShape::Sequence waving = sequence(wave);
    waving.numKeyframes = 2;
    waving.priority = 5;
    waving.rotationMatters.set(1);
    // Now 4, just behind the keys of the run. The two rotations pushed next match numKeyframes for
    // the one node whose bit is set.
    waving.baseRotation = S32(shape.rots.size());
    shape.rots.push_back(ShortQuat());
    shape.rots.push_back(ShortQuat());
    shape.sequences.push_back(waving);
    return shape;
}

} // namespace ShapeFiles
