// TSMesh queries over one frame: its triangles as polygons, its extreme vertex along a
// direction, and the segment test against the plane set the mesh keeps for it.
#include "ts/tsMesh.h"

#include "collision/abstractPolyList.h"
#include "core/vector.h"
#include "math/mathBackend.h"
#include "platform/scratchBlock.h"
#include "sim/rayHitInfo.h"
#include "ts/tsMeshPrimitive.h"

#include <cmath>

namespace {

// Answers geometric questions about one frame of a mesh without drawing it. Triangle walks go
// through forEachTriangle, which hands each triangle to a callback here along with a context
// struct passed as a void pointer. The segment test does not look at triangles itself: while the
// mesh has no planes it has buildPlanes reduce each frame to a list of distinct ones, stored with
// the same count per frame, and then clips the segment against those of the frame asked for.
// Vertices and planes are both found by frame times the per-frame count, so each query first
// checks that this block lies inside the array.
constexpr U32 MaterialBits = 0x0FFFFFFF;
// Compared with a squared length, so a cross product shorter than about 0.032 counts as
// degenerate.
constexpr F32 DegenerateNormal = 0.001f;
// A cosine between unit normals: planes tilted less than about 8 degrees apart can be merged.
constexpr F32 SameNormal = 0.99f;
constexpr F32 SameConstant = 0.01f;

// ---- Polygons

struct PolyEmit {
    AbstractPolyList* list;
    U32 base;
    U32 material;
    // Points at the caller's counter, so keys keep running from one primitive to the next.
    U32* surfaceKey;
    U32 vertexCount;
};

void emitTriangle(U32 a, U32 b, U32 c, void* user) {
    PolyEmit& emit = *static_cast<PolyEmit*>(user);
    // forEachTriangle checks positions in the index array, not the vertex numbers found there, so
    // those are checked here; a rejected triangle uses up no surface key.
    if (a >= emit.vertexCount || b >= emit.vertexCount || c >= emit.vertexCount) {
        return;
    }
    emit.list->openPolygon(emit.material, (*emit.surfaceKey)++);
    emit.list->appendVertex(emit.base + a);
    emit.list->appendVertex(emit.base + b);
    emit.list->appendVertex(emit.base + c);
    emit.list->usePlaneFromVertices(emit.base + a, emit.base + b, emit.base + c);
    emit.list->closePolygon();
}

// ---- Plane set

struct FramePlanes {
    Vector<Point3F> normals;
    Vector<F32> constants;
    Vector<S32> materials; // frame 0 only
};

struct PlaneBuild {
    const Point3F* verts;
    U32 vertexCount;
    FramePlanes* planes;
    S32 material;
    bool recordMaterials;
};

// The first of the three corner products that is not degenerate.
bool triangleNormal(const Point3F& a, const Point3F& b, const Point3F& c, Point3F& out) {
    const Point3F corners[3][3] = {{c, a, b}, {a, b, c}, {b, c, a}};
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0) the first corner gives (0,1,0) x (1,0,0) =
    // (0,0,-1), so the normal points to the side from which a, b, c run clockwise.
    for (const auto& corner : corners) {
        // (first - apex) x (last - apex) around each corner in turn.
        mCrossProduct(corner[0] - corner[1], corner[2] - corner[1], out);
        if (out.lengthSquared() >= DegenerateNormal) {
            return true;
        }
    }
    return false;
}

void addTrianglePlane(U32 a, U32 b, U32 c, void* user) {
    PlaneBuild& build = *static_cast<PlaneBuild*>(user);
    if (a >= build.vertexCount || b >= build.vertexCount || c >= build.vertexCount) {
        return;
    }
    const Point3F& A = build.verts[a];
    Point3F normal;
    if (!triangleNormal(A, build.verts[b], build.verts[c], normal)) {
        return;
    }
    // Unit length makes the dot product below a cosine and the constant a distance from the origin
    // along the normal.
    normal.normalize();
    const F32 constant = mDot(normal, A);
    FramePlanes& planes = *build.planes;
    for (U32 i = 0; i < planes.normals.size(); ++i) {
        // A plane close to one already kept is dropped, and the earlier plane and its material
        // stand for both.
        if (mDot(planes.normals[i], normal) > SameNormal &&
            std::fabs(constant - planes.constants[i]) < SameConstant) {
            return;
        }
    }
    planes.normals.pushBack(normal);
    planes.constants.pushBack(constant);
    if (build.recordMaterials) {
        planes.materials.pushBack(build.material);
    }
}

// A fraction held as numerator over a positive denominator.
struct Fraction {
    F32 num;
    F32 den;
    // Cross-multiplying keeps the order because both denominators are positive: 1/4 is above 1/5
    // since 1 * 5 > 1 * 4.
    bool above(const Fraction& other) const { return num * other.den > other.num * den; }
};

} // namespace

bool TSMesh::emitPolys(S32 frame, AbstractPolyList* polyList, U32& surfaceKeyCounter) {
    const U32 first = U32(frame) * U32(vertsPerFrame > 0 ? vertsPerFrame : 0);
    if (frame < 0 || vertsPerFrame <= 0 || first + U32(vertsPerFrame) > verts.size()) {
        return true;
    }
    // Triangle indices count from the frame's first vertex, so this index is added to each; the
    // points after it must follow consecutively.
    const U32 base = polyList->appendPoint(verts[first]);
    for (U32 i = 1; i < U32(vertsPerFrame); ++i) {
        polyList->appendPoint(verts[first + i]);
    }
    for (U32 p = 0; p < primitives.count; ++p) {
        PolyEmit emit = {polyList, base, primitives[p].matIndex & MaterialBits, &surfaceKeyCounter,
                         U32(vertsPerFrame)};
        forEachTriangle(primitives.address + p, 1, indices.address, indices.count, emitTriangle,
                        &emit);
    }
    return true;
}

// bestDot is both the score to beat and the result. If no vertex beats it, bestDot and outPoint
// keep their values, so a search can continue over several meshes; on a tie the earlier vertex
// stays.
void TSMesh::extremeVertex(S32 frame, const Point3F& direction, F32& bestDot, Point3F& outPoint) {
    const U32 count = U32(vertsPerFrame > 0 ? vertsPerFrame : 0);
    const U32 first = U32(frame) * count;
    if (frame < 0 || count == 0 || first + count > verts.size()) {
        return;
    }
    const Point3F* frameVerts = verts.address + first;
    const U32 bytes = count * sizeof(F32);
    F32* dots = reinterpret_cast<F32*>(ScratchBlock::take(bytes));
    S32 best = -1;
    if (dots) {
        MathBackend::dotProducts(direction, frameVerts, count, sizeof(Point3F), dots);
        for (U32 i = 0; i < count; ++i) {
            if (dots[i] > bestDot) {
                bestDot = dots[i];
                best = S32(i);
            }
        }
        ScratchBlock::giveBack(bytes);
    } else {
        // Without the scratch block (tools and tests that start no platform) the dot
        // products are taken one by one.
        for (U32 i = 0; i < count; ++i) {
            const F32 dot = mDot(direction, frameVerts[i]);
            if (dot > bestDot) {
                bestDot = dot;
                best = S32(i);
            }
        }
    }
    if (best >= 0) {
        outPoint = frameVerts[best];
    }
}

bool TSMesh::buildPlanes() {
    if (!planeNorms.empty() || vertsPerFrame <= 0) {
        return false;
    }
    const U32 perFrame = U32(vertsPerFrame);
    const U32 frames = verts.size() / perFrame;
    Vector<FramePlanes> built;
    built.setSize(frames);
    for (U32 f = 0; f < frames; ++f) {
        for (U32 p = 0; p < primitives.count; ++p) {
            PlaneBuild build = {verts.address + f * perFrame, perFrame, &built[f],
                                S32(primitives[p].matIndex & MaterialBits), f == 0};
            forEachTriangle(primitives.address + p, 1, indices.address, indices.count,
                            addTrianglePlane, &build);
        }
    }
    // Every frame is padded with its own last plane to the largest count; a frame without
    // planes gets planes in front of everything, so that nothing hits it.
    U32 most = 0;
    for (const FramePlanes& planes : built) {
        most = planes.normals.size() > most ? planes.normals.size() : most;
    }
    if (most == 0) {
        return false;
    }
    for (FramePlanes& planes : built) {
        const Point3F normal = planes.normals.empty() ? Point3F(0, 0, 0) : planes.normals.last();
        // A zero normal with constant -1 puts both ends of a segment at 0 - (-1) = 1, in front, so
        // rayTest returns false on it.
        const F32 constant = planes.constants.empty() ? -1.0f : planes.constants.last();
        while (planes.normals.size() < most) {
            planes.normals.pushBack(normal);
            planes.constants.pushBack(constant);
        }
    }
    Vector<S32>& materials = built[0].materials;
    while (materials.size() < most) {
        materials.pushBack(materials.empty() ? 0 : materials.last());
    }
    planesPerFrame = S32(most);
    for (const FramePlanes& planes : built) {
        for (U32 i = 0; i < most; ++i) {
            planeNorms.pushBack(planes.normals[i]);
            planeConstants.pushBack(planes.constants[i]);
        }
    }
    for (S32 material : materials) {
        planeMats.pushBack(material);
    }
    return true;
}

// Treats the planes as the faces of one convex body and keeps the latest entry and the earliest
// exit. For faces at x = 0 and x = 1 and a segment from x = -1 to x = 3, the entry is 1/4 and the
// exit 2/4, so the hit is at t = 0.25.
bool TSMesh::rayTest(S32 frame, const Point3F& start, const Point3F& end, RayHitInfo* hitInfo) {
    if (planeNorms.empty()) {
        buildPlanes();
    }
    const U32 first = U32(frame) * U32(planesPerFrame > 0 ? planesPerFrame : 0);
    if (frame < 0 || planesPerFrame <= 0 || first + U32(planesPerFrame) > planeNorms.size()) {
        return false;
    }
    Fraction enter = {-0.01f, 1.0f};
    Fraction leave = {1.01f, 1.0f};
    S32 enteringPlane = -1;
    for (U32 i = first; i < first + U32(planesPerFrame); ++i) {
        const Point3F& n = planeNorms[i];
        const F32 s = mDot(n, start) - planeConstants[i];
        const F32 e = mDot(n, end) - planeConstants[i];
        if (s * e > 0.0f) {
            if (s > 0.0f) {
                return false; // wholly in front of this plane
            }
            continue;
        }
        if (s == e) {
            continue; // a segment lying in the plane crosses nothing
        }
        // The fraction of the segment before the crossing: s = 3 and e = -1 give 3/4.
        const Fraction t = {std::fabs(s), std::fabs(s - e)};
        if (s > 0.0f) {
            if (t.above(leave) && t.above(enter)) {
                return false;
            }
            if (t.above(enter)) {
                enter = t;
                enteringPlane = S32(i);
            }
        } else {
            if (enter.above(t) && leave.above(t)) {
                return false;
            }
            if (leave.above(t)) {
                leave = t;
            }
        }
    }
    // A segment that starts behind every plane enters through none and is no hit.
    if (enteringPlane < 0) {
        return false;
    }
    if (hitInfo) {
        hitInfo->t = enter.num / enter.den;
        hitInfo->normal = planeNorms[U32(enteringPlane)];
        hitInfo->object = nullptr;
    }
    return true;
}
