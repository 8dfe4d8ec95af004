// TSShape::dumpToFile: a readable listing of a shape's records, counts and meshes, written
// next to the program as the shape's file name with ".txt" appended.
#include "ts/tsShape.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "dgl/textureHandle.h"
#include "platform/formatTemp.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"

#include <cstring>

namespace {

// Writes a shape as text, one section after another. dumpToFile opens the stream and hands it to
// the helpers in turn, so the order of its calls is the order of the listing. The helpers format a
// line with formatTemp and send it through put, which writes the characters without their
// terminating zero. Records refer to names, nodes and objects by index, and the three lookup
// helpers turn these into text after a bounds check.
void put(Stream& stream, const char* text) {
    stream.writeBytes(U32(std::strlen(text)), text);
}

// Gives an empty string, not null, for a negative index, one past the end or an empty slot,
// because callers hand the result straight to a %s.
const char* nameAt(const TSShape& shape, S32 index) {
    return index >= 0 && U32(index) < shape.names.size() && shape.names[U32(index)]
               ? shape.names[U32(index)]
               : "";
}

// A node's or object's name, "<null>" for none.
const char* nodeName(const TSShape& shape, S32 node) {
    // Only an index outside the node array gives "<null>"; a node that exists but has no usable
    // name gives an empty string, so the listing keeps the two cases apart. A parentIndex of -1 is
    // printed as parent '<null>'.
    return node >= 0 && U32(node) < shape.nodes.size()
               ? nameAt(shape, shape.nodes[U32(node)].nameIndex)
               : "<null>";
}

// Follows the same rule as nodeName, so a node whose firstObject is -1 shows firstObj '<null>'.
const char* objectName(const TSShape& shape, S32 object) {
    return object >= 0 && U32(object) < shape.objects.size()
               ? nameAt(shape, shape.objects[U32(object)].nameIndex)
               : "<null>";
}

void putCounts(const TSShape& s, Stream& out) {
    // The casts here and below fit each argument to its conversion: double for %f and S32 for %d.
    // A new field needs the same care.
    put(out, formatTemp("smallestVisibleSize: %f\r\n", double(s.smallestVisibleSize)));
    put(out, formatTemp("smallestVisibleDL: %d\r\n", s.smallestVisibleDL));
    put(out, formatTemp("flags: %u\r\n", s.flags));
    put(out, formatTemp("sequences %d   rots %d   trans %d   uniformScales %d   alignedScales "
                        "%d\r\n",
                        S32(s.sequences.size()), S32(s.rots.size()), S32(s.trans.size()),
                        S32(s.uniformScales.size()), S32(s.alignedScales.size())));
    put(out, formatTemp("arbScaleRots %d   arbScaleFactors %d   groundRots %d   groundTrans "
                        "%d\r\n",
                        S32(s.arbScaleRots.size()), S32(s.arbScaleFactors.size()),
                        S32(s.groundRots.size()), S32(s.groundTrans.size())));
    put(out, formatTemp("triggers %d   iflFrameOffTimes %d   billboardDetails %d   "
                        "detailCollisionAcc %d\r\n",
                        S32(s.triggers.size()), S32(s.iflFrameOffTimes.size()),
                        S32(s.billboardDetails.size()), S32(s.detailCollisionAcc.size())));
    put(out, formatTemp("objectHasSKU %d   nodeExtras %d\r\n", S32(s.objectHasSKU.size()),
                        S32(s.nodeExtras.size())));
    put(out, formatTemp("defaultRots %d   defaultTrans %d\r\n", S32(s.defaultRots.size()),
                        S32(s.defaultTrans.size())));
}

void putSubShapes(const TSShape& s, Stream& out) {
    // The rows hold references, so no array is copied, and listing a further array of this kind
    // takes only another row.
    const struct {
        const char* label;
        const Vector<S32>& values;
    } arrays[] = {
        {"subShapeFirstNode", s.subShapeFirstNode},   {"subShapeFirstObject", s.subShapeFirstObject},
        {"subShapeFirstDecal", s.subShapeFirstDecal}, {"subShapeNumNodes", s.subShapeNumNodes},
        {"subShapeNumObjects", s.subShapeNumObjects}, {"subShapeNumDecals", s.subShapeNumDecals},
    };
    for (const auto& array : arrays) {
        // Each array runs to its own length, so the six need not match. With two sub-shapes, both
        // subShapeFirstNode lines come before the first subShapeFirstObject line.
        for (U32 i = 0; i < array.values.size(); ++i) {
            put(out, formatTemp("%s %d   %d\r\n", array.label, S32(i), array.values[i]));
        }
    }
}

// Only the links of nodes are resolved to names. Objects and decals print plain indices, counted
// from zero, so nodeIndex 3 means the fourth line under "nodes:".
void putRecords(const TSShape& s, Stream& out) {
    put(out, "nodes:\r\n");
    for (const TSShape::Node& node : s.nodes) {
        put(out, formatTemp("   name '%s'   parent '%s'   firstObj '%s'\r\n",
                            nameAt(s, node.nameIndex), nodeName(s, node.parentIndex),
                            objectName(s, node.firstObject)));
    }
    put(out, "objects:\r\n");
    for (const TSShape::Object& object : s.objects) {
        put(out, formatTemp("   name '%s'   numMeshes %d   startMeshIndex %d   nodeIndex %d\r\n",
                            nameAt(s, object.nameIndex), object.numMeshes, object.startMeshIndex,
                            object.nodeIndex));
    }
    put(out, "object states:\r\n");
    for (const TSShape::ObjectState& state : s.objectStates) {
        put(out, formatTemp("   vis %f   frameIndex %d   matFrameIndex %d\r\n", double(state.vis),
                            state.frameIndex, state.matFrameIndex));
    }
    put(out, "decals:\r\n");
    for (U32 i = 0; i < s.decals.size(); ++i) {
        const TSShape::Decal& decal = s.decals[i];
        put(out, formatTemp("   name '%s'   numMeshes %d   startMeshIndex %d   objectIndex %d\r\n",
                            nameAt(s, decal.nameIndex), decal.numMeshes, decal.startMeshIndex,
                            decal.objectIndex));
    }
    put(out, "iflMaterials:\r\n");
    for (U32 i = 0; i < s.iflMaterials.size(); ++i) {
        const TSShape::IflMaterial& ifl = s.iflMaterials[i];
        put(out, formatTemp("   name '%s'   materialSlot %d   firstFrame %d   firstFrameOff %d   "
                            "numFrames %d\r\n",
                            nameAt(s, ifl.nameIndex), ifl.materialSlot, ifl.firstFrame,
                            ifl.firstFrameOff, ifl.numFrames));
    }
    put(out, "details:\r\n");
    for (U32 i = 0; i < s.details.size(); ++i) {
        const TSShape::Detail& detail = s.details[i];
        // The cast drops any fraction of the size, so 12.7 would be listed as 12.
        put(out, formatTemp("   name '%s'   subShapeNum %d   objectDetailNum %d   size %d   "
                            "polyCount %d\r\n",
                            nameAt(s, detail.nameIndex), detail.subShapeNum,
                            detail.objectDetailNum, S32(detail.size), detail.polyCount));
    }
}

void putNamesAndMaterials(const TSShape& s, Stream& out) {
    put(out, "names:\r\n");
    for (U32 i = 0; i < s.names.size(); ++i) {
        // An empty slot still takes a line, so a name's position under the heading, counted from
        // zero, is its index.
        put(out, formatTemp("   %s\r\n", nameAt(s, S32(i))));
    }
    put(out, "materials:\r\n");
    // The list can be null; the loop condition tests it on each pass, so such a shape gets the
    // heading with no entries.
    const TSMaterialList* list = s.materialList.get();
    for (U32 i = 0; list && i < list->size(); ++i) {
        // The handle array may be shorter than the material list, so the address is taken only for
        // an index that lies within it.
        const TextureHandle* texture = i < list->handles.size() ? &list->handles[i] : nullptr;
        const TextureEntry* entry = texture ? texture->getEntry() : nullptr;
        const char* name = list->getMaterialName(i);
        // A non-null entry implies a non-null texture, which makes the glName call valid. A
        // material "rock" without an entry is printed as "rock ()=0".
        put(out, formatTemp("   %s (%s)=%d\r\n", name ? name : "",
                            entry && entry->name ? entry->name : "",
                            S32(entry ? texture->glName() : 0)));
    }
    put(out, "\r\n");
}

void putMesh(const TSMesh& mesh, S32 index, Stream& out) {
    // This piece has no line end, so the mesh number and the fields of the next call share one
    // line, as in "mesh 4:   parent -1".
    put(out, formatTemp("mesh %d:", index));
    put(out, formatTemp("   parent %d   numFrames %d   numMatFrames %d   vertsPerFrame %d\r\n",
                        mesh.parent, mesh.numFrames, mesh.numMatFrames, mesh.vertsPerFrame));
    put(out, formatTemp("   tsverts %d   verts %d   norms   %d   tverts %d   primitives %d    "
                        "indices %d   mergeIndices %d\r\n",
                        S32(mesh.tsverts.size()), S32(mesh.verts.size()), S32(mesh.norms.size()),
                        S32(mesh.tverts.size()), S32(mesh.primitives.size()),
                        S32(mesh.indices.size()), S32(mesh.mergeIndices.size())));
    put(out, formatTemp("   planeNorms %d   planeConstants %d   planeMats %d   planesPerFrame %d   "
                        "vbOffset %d   mergeBufferStart %d\r\n",
                        S32(mesh.planeNorms.size()), S32(mesh.planeConstants.size()),
                        S32(mesh.planeMats.size()), mesh.planesPerFrame, mesh.vbOffset,
                        mesh.mergeBufferStart));
    const Box3F& b = mesh.bounds;
    put(out, formatTemp("   meshType %d   bounds %f %f %f %f %f %f  center %f %f %f   radius "
                        "%f\r\n",
                        S32(mesh.meshType), double(b.min.x), double(b.min.y), double(b.min.z),
                        double(b.max.x), double(b.max.y), double(b.max.z), double(mesh.center.x),
                        double(mesh.center.y), double(mesh.center.z), double(mesh.radius)));
    for (U32 k = 0; k < mesh.primitives.size(); ++k) {
        const MeshPrimitive& primitive = mesh.primitives[k];
        // Bits of matIndex outside MaterialMask are left out, so the number shown is the material
        // part alone.
        put(out, formatTemp("      primitive %d:   start %d   numElements %d   matIndex %d\r\n",
                            S32(k), S32(primitive.start), S32(primitive.numElements),
                            S32(primitive.matIndex & MeshPrimitive::MaterialMask)));
    }
}

} // namespace

// The result is false, with an error logged, if the shape has no owner, its name is empty or the
// file cannot be opened. A shape named "crate.dts" is written to "crate.dts.txt".
bool TSShape::dumpToFile() const {
    const ResourceObject* owner = getOwner();
    // A missing owner or name becomes an empty string, which the test below rejects before open is
    // tried; otherwise a file called just ".txt" would be made.
    const char* shapeName = owner && owner->name ? owner->name : "";
    FileStream out;
    // A fresh file: an older, longer dump leaves nothing behind.
    if (!shapeName[0] || !out.open(formatTemp("%s.txt", shapeName), File::Write)) {
        Con::logError("error opening dump file: %s", shapeName);
        return false;
    }
    putCounts(*this, out);
    putSubShapes(*this, out);
    putRecords(*this, out);
    putNamesAndMaterials(*this, out);
    for (U32 i = 0; i < meshes.size(); ++i) {
        // Empty mesh slots are skipped while the counter goes on, so the printed number is the
        // index in the shape's mesh array: with slot 1 empty, mesh 0 is followed by mesh 2.
        if (meshes[i]) {
            putMesh(*meshes[i], S32(i), out);
        }
    }
    return true;
}
