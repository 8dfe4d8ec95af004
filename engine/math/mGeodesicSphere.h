// GeodesicSphereGenerator: triangle meshes of the unit sphere. Level 0 is a tetrahedron,
// octahedron or icosahedron shared by every generator; each finer level splits every
// triangle of the one before into four, with the new corners pushed onto the sphere.
// Levels are built on first request and kept.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"

#include <memory>

struct GeodesicTriangle {
    Point3F vertices[3];
    // (Q - P) x (R - P) of the corners in order, not normalised.
    Point3F normal;
};

struct GeodesicMesh {
    Vector<GeodesicTriangle> triangles;
};

class GeodesicSphereGenerator {
public:
    static constexpr U32 MaxLevel = 5;

    // base: 4 (tetrahedron), 8 (octahedron) or 20 (icosahedron); any other count gives
    // the icosahedron.
    explicit GeodesicSphereGenerator(U32 base);

    // Level n, n held to MaxLevel, with base x 4^n triangles.
    const GeodesicMesh& getLevel(U32 level);

private:
    const GeodesicMesh* mBase;
    Vector<std::unique_ptr<GeodesicMesh>> mFiner; // levels 1 and up
};
