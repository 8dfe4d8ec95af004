// TSShape collision details: finding the "Collision-%d" and "LOS-%d" details, their rest-pose
// bounds, and the convex data of a detail (distinct vertices, face normals and the
// neighbourhood string of each vertex) built on first request.
#include "ts/tsShape.h"

#include "collision/convexFeatureSet.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "math/mathBackend.h"
#include "math/mQuat.h"
#include "platform/platformString.h"
#include "ts/tsMesh.h"

namespace {

// Indices in the neighbourhood strings are single bytes.
constexpr U32 MaxAcceleratorEntries = 256;
// Each list's length is written as one byte too, and 256 would wrap to 0, so this limit is one
// lower than that for indices.
constexpr U32 MaxLocalCount = 255;
// Faces this close in direction count as one side of the hull.
constexpr F32 CoplanarDot = 0.999f;

// Inverted on purpose: the first keepMinimum and keepMaximum replace every coordinate. If nothing
// is added, max stays below min, which marks the box as empty.
const Box3F EmptyBox(Point3F(1e31f, 1e31f, 1e31f), Point3F(-1e31f, -1e31f, -1e31f));

// The objects of the detail's subshape whose mesh of the detail exists, through a callback.
typedef void (*DetailMeshVisit)(TSMesh* mesh, const TSShape::Object& object, void* user);
void visitDetailMeshes(const TSShape& shape, const TSShape::Detail& detail, DetailMeshVisit visit,
                       void* user) {
    const S32 s = detail.subShapeNum;
    const S32 k = detail.objectDetailNum;
    if (s < 0 || U32(s) >= shape.subShapeFirstObject.size()) {
        return;
    }
    const S32 first = shape.subShapeFirstObject[U32(s)];
    for (S32 o = first; o < first + shape.subShapeNumObjects[U32(s)]; ++o) {
        if (o < 0 || U32(o) >= shape.objects.size()) {
            continue;
        }
        const TSShape::Object& object = shape.objects[U32(o)];
        // An object's meshes lie in a row, one per detail level. With startMeshIndex 6 and k 2 the
        // slot is 8, and the object needs at least 3 meshes to own it. A null entry there means no
        // mesh at this level and is passed over.
        const S32 slot = object.startMeshIndex + k;
        if (object.numMeshes > k && slot >= 0 && U32(slot) < shape.meshes.size() &&
            shape.meshes[U32(slot)]) {
            visit(shape.meshes[U32(slot)], object, user);
        }
    }
}

// Every node's transform in the rest pose; a parent listed after its child counts as none.
Vector<Matrix44F> restTransforms(const TSShape& shape) {
    Vector<Matrix44F> rest;
    for (U32 n = 0; n < shape.nodes.size(); ++n) {
        Matrix44F local(true);
        if (n < shape.defaultRots.size()) {
            shape.defaultRots[n].toQuat4F().toMatrix(local);
        }
        if (n < shape.defaultTrans.size()) {
            local.setColumn(3, shape.defaultTrans[n]);
        }
        const S32 parent = shape.nodes[n].parentIndex;
        // Only nodes before n have an entry in rest, so the test also keeps the index inside the
        // vector. One matrix is pushed per node, which keeps rest indexed by node number.
        if (parent >= 0 && U32(parent) < n) {
            Matrix44F world;
            // The parent stands on the left: local coordinates go through the node's own transform
            // first, then through the parent's finished one.
            MathBackend::matrixMultiply(rest[U32(parent)], local, world);
            local = world;
        }
        rest.pushBack(local);
    }
    return rest;
}

// The neighbourhood of one vertex: the faces using it and those lying flat against them,
// their distinct corners and edges, written as positions in that local vertex list.
bool buildEmitString(const Vector<ConvexFeatureSet::Face>& faces, U32 w, Vector<U8>& out) {
    Vector<U32> localFaces;
    for (U32 f = 0; f < faces.size(); ++f) {
        const U32* v = faces[f].vertex;
        if (v[0] == w || v[1] == w || v[2] == w) {
            localFaces.pushBack(f);
        }
    }
    for (U32 f = 0; f < faces.size(); ++f) {
        bool flat = false;
        for (U32 i = 0; !flat && i < localFaces.size(); ++i) {
            // Only directions are compared, not the distance between planes. For unit normals
            // 0.999 is an angle of about 2.6 degrees. The list grows during the outer loop, so a
            // face is also measured against flat faces added before it.
            flat = mDot(faces[f].normal, faces[localFaces[i]].normal) > CoplanarDot;
        }
        if (flat && !localFaces.contains(f)) {
            localFaces.pushBack(f);
        }
    }
    Vector<U32> localVerts;
    Vector<U32> edges; // pairs of positions in localVerts
    // Finds a vertex's place in localVerts, appending it if it is new. The first loop below enters
    // every corner, so the later calls only look up and the vertex count written to the string
    // stays right. Vertex w need not be at position 0.
    auto position = [&localVerts](U32 vertex) {
        for (U32 i = 0; i < localVerts.size(); ++i) {
            if (localVerts[i] == vertex) {
                return i;
            }
        }
        localVerts.pushBack(vertex);
        return localVerts.size() - 1;
    };
    for (U32 f : localFaces) {
        for (U32 corner = 0; corner < 3; ++corner) {
            position(faces[f].vertex[corner]);
        }
    }
    for (U32 f : localFaces) {
        for (U32 corner = 0; corner < 3; ++corner) {
            U32 a = faces[f].vertex[corner];
            U32 b = faces[f].vertex[(corner + 1) % 3];
            // Neighbouring triangles usually run along their common edge in opposite directions.
            // Ordering the ends turns both 7-3 and 3-7 into 3-7, so the edge is stored once.
            if (b < a) {
                const U32 t = a;
                a = b;
                b = t;
            }
            const U32 pa = position(a);
            const U32 pb = position(b);
            bool known = false;
            for (U32 e = 0; !known && e < edges.size(); e += 2) {
                known = edges[e] == pa && edges[e + 1] == pb;
            }
            if (!known) {
                edges.pushBack(pa);
                edges.pushBack(pb);
            }
        }
    }
    // Tested before anything is written, so a refused vertex leaves out as it was.
    if (localVerts.size() > MaxLocalCount || edges.size() / 2 > MaxLocalCount ||
        localFaces.size() > MaxLocalCount) {
        return false;
    }
    // The layout is: vertex count and vertex indices, edge count and position pairs, face count,
    // then for each face its index and three corner positions. A lone triangle takes 1 + 3 + 1 + 6
    // + 1 + 4 = 16 bytes. Vertex and face indices fit a byte because detailConvexData checks both
    // lists against 256 before calling.
    out.pushBack(U8(localVerts.size()));
    for (U32 vertex : localVerts) {
        out.pushBack(U8(vertex));
    }
    out.pushBack(U8(edges.size() / 2));
    for (U32 position : edges) {
        out.pushBack(U8(position));
    }
    out.pushBack(U8(localFaces.size()));
    for (U32 f : localFaces) {
        out.pushBack(U8(f));
        for (U32 corner = 0; corner < 3; ++corner) {
            out.pushBack(U8(position(faces[f].vertex[corner])));
        }
    }
    return true;
}

// Drops vertices no face uses and merges equal ones; face indices follow.
void mergeFeatureVertices(ConvexFeatureSet& features, Vector<Point3F>& kept) {
    Vector<U8> used;
    used.setSize(features.vertices.size());
    for (U8& flag : used) {
        flag = 0;
    }
    for (const ConvexFeatureSet::Face& face : features.faces) {
        for (U32 corner = 0; corner < 3; ++corner) {
            used[face.vertex[corner]] = 1;
        }
    }
    Vector<U32> remap;
    remap.setSize(features.vertices.size());
    for (U32 i = 0; i < features.vertices.size(); ++i) {
        // Unused vertices keep this 0 as a filler; no face refers to them, so it is not looked up.
        remap[i] = 0;
        if (!used[i]) {
            continue;
        }
        const Point3F& p = features.vertices[i];
        // Starting at kept.size() serves both as the "not found" mark and as the position a new
        // vertex will get. Equality is exact, with no tolerance: used vertices A, B, A give kept
        // A, B and remap 0, 1, 0.
        U32 index = kept.size();
        for (U32 j = 0; j < kept.size(); ++j) {
            if (kept[j].x == p.x && kept[j].y == p.y && kept[j].z == p.z) {
                index = j;
                break;
            }
        }
        if (index == kept.size()) {
            kept.pushBack(p);
        }
        remap[i] = index;
    }
    for (ConvexFeatureSet::Face& face : features.faces) {
        for (U32 corner = 0; corner < 3; ++corner) {
            // From here on the face indices refer to kept and no longer to features.vertices,
            // which is left unchanged.
            face.vertex[corner] = remap[face.vertex[corner]];
        }
    }
}

} // namespace

void TSShape::computeDetailBounds(S32 d, Box3F& box) const {
    // The caller's box is left untouched on this return. A valid detail without meshes, by
    // contrast, sets it to the inverted EmptyBox.
    if (d < 0 || U32(d) >= details.size() || details[U32(d)].subShapeNum < 0) {
        return;
    }
    struct Bounds {
        Vector<Matrix44F> rest;
        Box3F box;
    } bounds = {restTransforms(*this), EmptyBox};
    // The visitor is a plain function pointer, so the lambda can capture nothing; the rest
    // transforms and the growing box travel through the user pointer.
    visitDetailMeshes(
        *this, details[U32(d)],
        [](TSMesh* mesh, const TSShape::Object& object, void* user) {
            Bounds& b = *static_cast<Bounds*>(user);
            const Matrix44F identity(true);
            // An object attached to no node has nodeIndex -1 and is measured with the identity
            // transform.
            const bool placed = object.nodeIndex >= 0 && U32(object.nodeIndex) < b.rest.size();
            Box3F meshBox;
            mesh->computeBounds(placed ? b.rest[U32(object.nodeIndex)] : identity, meshBox, 0,
                                nullptr, nullptr);
            b.box.min.keepMinimum(meshBox.min);
            b.box.max.keepMaximum(meshBox.max);
        },
        &bounds);
    box = bounds.box;
}

TSShape::ConvexHullAccelerator* TSShape::detailConvexData(S32 d) {
    if (d < 0 || U32(d) >= details.size() || U32(d) >= detailCollisionAcc.size()) {
        return nullptr;
    }
    // Built data is kept in detailCollisionAcc and handed out again, so callers share one object
    // and must not delete it. A refused build is not stored, so the next request tries again.
    if (detailCollisionAcc[U32(d)]) {
        return detailCollisionAcc[U32(d)];
    }
    ConvexFeatureSet features;
    visitDetailMeshes(
        *this, details[U32(d)],
        [](TSMesh* mesh, const TSShape::Object&, void* user) {
            mesh->collectFeatureVerts(0, Matrix44F(true), Point3F(1, 1, 1),
                                      static_cast<ConvexFeatureSet*>(user));
        },
        &features);
    ConvexHullAccelerator* accelerator = new ConvexHullAccelerator;
    // Must come before the neighbourhood strings are built, since they need face indices that
    // address vertexList. A detail without meshes passes through with empty lists and yields an
    // accelerator with numVerts 0, not null.
    mergeFeatureVertices(features, accelerator->vertexList);
    bool fits = accelerator->vertexList.size() <= MaxAcceleratorEntries &&
                features.faces.size() <= MaxAcceleratorEntries;
    for (const ConvexFeatureSet::Face& face : features.faces) {
        accelerator->normalList.pushBack(face.normal);
    }
    for (U32 w = 0; fits && w < accelerator->vertexList.size(); ++w) {
        // One string is pushed per vertex, in order, so emitStrings shares its index with
        // vertexList. The loop ends at the first vertex whose string does not fit.
        accelerator->emitStrings.pushBack(Vector<U8>());
        fits = buildEmitString(features.faces, w, accelerator->emitStrings.last());
    }
    if (!fits) {
        Con::logError("TSShape::detailConvexData: detail %d has more than %u vertices or faces "
                      "for its convex data",
                      d, MaxAcceleratorEntries);
        delete accelerator;
        return nullptr;
    }
    accelerator->numVerts = S32(accelerator->vertexList.size());
    detailCollisionAcc[U32(d)] = accelerator;
    return accelerator;
}

void TSShape::findCollisionDetails(const char* shapeName) {
    for (U32 i = 0; i < CollisionDetailCount; ++i) {
        char name[128];
        formatBuffer(name, sizeof(name), "Collision-%d", S32(i + 1));
        collisionDetails[i] = indexOfDetail(indexOfName(internString(name)));
        const S32 d = collisionDetails[i];
        if (d >= 0) {
            // Set beforehand because computeDetailBounds leaves the box alone when the detail's
            // subShapeNum is negative.
            collisionBounds[i] = EmptyBox;
            computeDetailBounds(d, collisionBounds[i]);
            // The result is dropped; the call is made so that the convex data is already stored
            // when it is first requested.
            detailConvexData(d);
            const Box3F& b = collisionBounds[i];
            if (!bounds.containsBox(b)) {
                Con::logInfo("Warning: shape %s collision detail %d (Collision-%d) bounds exceed "
                             "those of shape.",
                             shapeName, S32(i), d);
                // The detail falls back to the bounds of the whole shape, which must therefore be
                // set before this method runs.
                collisionBounds[i] = bounds;
            } else if (b.max.x < b.min.x || b.max.y < b.min.y || b.max.z < b.min.z) {
                Con::logError("Error: shape %s-collision detail %d (Collision-%d) bounds box "
                              "invalid!",
                              shapeName, S32(i), d);
                collisionBounds[i] = bounds;
            }
        }
        formatBuffer(name, sizeof(name), "LOS-%d", S32(i + 9));
        const S32 los = indexOfDetail(indexOfName(internString(name)));
        // Slot 0 looks for "LOS-9" and otherwise takes the detail of "Collision-1". The entry
        // stays negative when neither exists.
        losDetails[i] = los >= 0 ? los : collisionDetails[i];
    }
}
