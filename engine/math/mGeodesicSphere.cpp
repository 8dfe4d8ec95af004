// GeodesicSphereGenerator: the three base meshes and four-way subdivision.
#include "math/mGeodesicSphere.h"

namespace {

// The cross product is stored unnormalised, so its length is twice the triangle's area. Which side
// it points to depends on the vertex order.
void computeNormal(GeodesicTriangle& t) {
    mCrossProduct(t.vertices[1] - t.vertices[0], t.vertices[2] - t.vertices[0], t.normal);
}

// Resolves the index triples into full vertex copies; the triangles of a mesh share no vertices.
GeodesicMesh makeMesh(const Point3F* vertices, const U32 (*triangles)[3], U32 count) {
    GeodesicMesh mesh;
    mesh.triangles.setSize(count);
    for (U32 i = 0; i < count; ++i) {
        for (U32 k = 0; k < 3; ++k) {
            mesh.triangles[i].vertices[k] = vertices[triangles[i][k]];
        }
        computeNormal(mesh.triangles[i]);
    }
    return mesh;
}

const GeodesicMesh& tetrahedron() {
    // Built on the first call and kept for the rest of the program, so a generator can hold a
    // plain pointer to it.
    static const GeodesicMesh mesh = [] {
        // 1 / sqrt(3), which puts the corners on the unit sphere.
        const F32 c = 0.57735f;
        const Point3F v[] = {{c, c, c}, {-c, -c, c}, {-c, c, -c}, {c, -c, -c}};
        const U32 t[][3] = {{0, 1, 2}, {0, 3, 1}, {2, 1, 3}, {3, 0, 2}};
        return makeMesh(v, t, 4);
    }();
    return mesh;
}

const GeodesicMesh& octahedron() {
    static const GeodesicMesh mesh = [] {
        const Point3F v[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        const U32 t[][3] = {{0, 4, 2}, {2, 4, 1}, {1, 4, 3}, {3, 4, 0},
                            {0, 2, 5}, {2, 1, 5}, {1, 3, 5}, {3, 0, 5}};
        return makeMesh(v, t, 8);
    }();
    return mesh;
}

const GeodesicMesh& icosahedron() {
    static const GeodesicMesh mesh = [] {
        // a² + b² = 1, so these corners too have unit length.
        const F32 a = 0.850651f;
        const F32 b = 0.525731f;
        const Point3F v[] = {{a, b, 0},  {-a, b, 0},  {-a, -b, 0}, {a, -b, 0},
                             {b, 0, a},  {b, 0, -a},  {-b, 0, -a}, {-b, 0, a},
                             {0, a, b},  {0, -a, b},  {0, -a, -b}, {0, a, -b}};
        const U32 t[][3] = {{4, 8, 7},  {4, 7, 9},  {5, 6, 11}, {5, 10, 6}, {0, 4, 3},
                            {0, 3, 5},  {2, 7, 1},  {2, 1, 6},  {8, 0, 11}, {8, 11, 1},
                            {9, 10, 3}, {9, 2, 10}, {8, 4, 0},  {11, 0, 5}, {4, 9, 3},
                            {5, 3, 10}, {7, 8, 1},  {6, 1, 11}, {7, 2, 9},  {6, 10, 2}};
        return makeMesh(v, t, 20);
    }();
    return mesh;
}

// The plain midpoint lies inside the sphere and is pushed out to it: (1, 0, 0) and (0, 1, 0) give
// (0.5, 0.5, 0), then about (0.707, 0.707, 0).
Point3F midpointOnSphere(const Point3F& a, const Point3F& b) {
    Point3F m = (a + b) * 0.5f;
    m.normalize();
    return m;
}

std::unique_ptr<GeodesicMesh> subdivide(const GeodesicMesh& parent) {
    auto mesh = std::make_unique<GeodesicMesh>();
    mesh->triangles.setSize(parent.triangles.size() * 4);
    U32 filled = 0;
    for (const GeodesicTriangle& t : parent.triangles) {
        const Point3F& p = t.vertices[0];
        const Point3F& q = t.vertices[1];
        const Point3F& r = t.vertices[2];
        const Point3F pq = midpointOnSphere(p, q);
        const Point3F qr = midpointOnSphere(q, r);
        const Point3F pr = midpointOnSphere(p, r);
        // Three corner triangles and the middle one, all wound like the parent so that their
        // normals stay on the same side.
        const Point3F children[4][3] = {{p, pq, pr}, {pq, q, qr}, {pr, pq, qr}, {pr, qr, r}};
        for (const auto& corners : children) {
            GeodesicTriangle child;
            for (U32 k = 0; k < 3; ++k) {
                child.vertices[k] = corners[k];
            }
            computeNormal(child);
            mesh->triangles[filled++] = child;
        }
    }
    return mesh;
}

} // namespace

// Any base other than 4 or 8 gets the icosahedron.
GeodesicSphereGenerator::GeodesicSphereGenerator(U32 base)
    : mBase(base == 4 ? &tetrahedron() : base == 8 ? &octahedron() : &icosahedron()) {}

// Levels are built on demand and kept, each from the one before; mFiner[i] holds level i + 1. On
// the icosahedron, asking for level 2 first builds 80 triangles, then 320. A level above MaxLevel
// gets the finest mesh allowed.
const GeodesicMesh& GeodesicSphereGenerator::getLevel(U32 level) {
    if (level > MaxLevel) {
        level = MaxLevel;
    }
    while (mFiner.size() < level) {
        mFiner.pushBack(subdivide(mFiner.empty() ? *mBase : *mFiner.last()));
    }
    return level == 0 ? *mBase : *mFiner[level - 1];
}
