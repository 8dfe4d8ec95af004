// Avatar part shapes: skeletons, skinned box and prism meshes, base and part shapes.
#include "content/avatarParts.h"

#include "ts/tsMesh.h"
#include "ts/tsMeshPrimitive.h"

#include <algorithm>
#include <cmath>

namespace AvatarParts {

namespace {

// Builds shape descriptions in memory from a skeleton and simple solids. SkinBuilder collects
// faces as parallel vertex arrays and a triangle list; buildRigid turns these into a mesh grouped
// by material, and buildSkinned starts from that mesh and adds the bone data. baseShape and
// partShape both begin with addSkeleton, which makes node indices equal bone indices.
// addCollisionBoxes then extends such a shape by appending, so it relies on the subshape and
// details already being there.
constexpr F32 TwoPi = 6.28318531f;
// A mesh type the shape reader reads as no mesh at all.
constexpr U32 NoMeshType = 4;

// Right-handed: x (1,0,0) crossed with y (0,1,0) gives +z, so corners listed counter-clockwise
// yield a normal towards the viewer.
Point3F cross(const Point3F& a, const Point3F& b) {
    return Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Point3F normalized(const Point3F& p) {
    const F32 length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // A zero vector comes back as it is, which avoids a division by zero for a face without area.
    return length > 0.0f ? Point3F(p.x / length, p.y / length, p.z / length) : p;
}

// The shape's nodes and names: the bones first, then the detail's name.
void addSkeleton(ShapeFiles::ShapeDescription& shape, const Skeleton& skeleton, const Box3F& bounds,
                 const std::string& detailName) {
    shape.bounds = bounds;
    shape.center = bounds.center();
    const Point3F half = (bounds.max - bounds.min) * 0.5f;
    // Half the box's diagonal, so the sphere about the centre holds the whole box; tubeRadius
    // leaves out z. A box of 6 by 8 by 24 gives 13 and 5.
    shape.radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    shape.tubeRadius = std::sqrt(half.x * half.x + half.y * half.y);
    for (const Bone& bone : skeleton) {
        // Nodes are added in skeleton order, which is what lets bone.parent serve unchanged as the
        // parent's node index.
        shape.nodes.push_back(ShapeFiles::node(ShapeFiles::addName(shape, bone.name), bone.parent));
        shape.defaultRots.push_back(ShortQuat());
        shape.defaultTrans.push_back(bone.offset);
    }
    const S32 detail = ShapeFiles::addName(shape, detailName);
    shape.details.push_back(ShapeFiles::detail(detail, 0, 0, 2.0f));
    // One subshape spans all the nodes and starts with no objects. Whoever appends to
    // shape.objects must raise numObjects as well.
    shape.subShapes.push_back({0, 0, 0, S32(skeleton.size()), 0, 0});
}

} // namespace

// The match is exact, and the first bone wins when two share a name.
S32 boneIndex(const Skeleton& skeleton, const std::string& name) {
    for (U32 i = 0; i < skeleton.size(); ++i) {
        if (skeleton[i].name == name) {
            return S32(i);
        }
    }
    return -1;
}

Point3F restPosition(const Skeleton& skeleton, U32 bone) {
    Point3F position;
    // Adding up offsets to the root is enough because bones are not turned at rest: a root at z 1
    // with a child offset of 0.5 puts the child at 1.5. The walk ends at parent -1 or an index out
    // of range; a cycle of parents would never end.
    for (S32 i = S32(bone); i >= 0 && U32(i) < skeleton.size(); i = skeleton[U32(i)].parent) {
        position = position + skeleton[U32(i)].offset;
    }
    return position;
}

// ---- SkinBuilder ---------------------------------------------------------------------------

U16 SkinBuilder::addVertex(S32 bone, const Point3F& position, const Point3F& normal,
                           const Point2F& uv) {
    // The four arrays grow together, so one index names the same vertex in each of them.
    mVerts.push_back(position);
    mNorms.push_back(normal);
    mTverts.push_back(uv);
    mVertexBones.push_back(bone);
    // Indices are 16 bits wide, which limits one builder to 65536 vertices; a box uses 24.
    return U16(mVerts.size() - 1);
}

// A convex polygon whose corners run counter-clockwise seen from outside, as a fan. The
// triangles wind the other way: the shape renderer's front faces are clockwise.
void SkinBuilder::addPolygon(S32 bone, const std::vector<Point3F>& corners, U32 material) {
    // The first three corners alone set the normal, so there must be at least three, not in one
    // line, and the rest must share their plane.
    const Point3F normal = normalized(cross(corners[1] - corners[0], corners[2] - corners[0]));
    std::vector<U16> indices;
    for (const Point3F& corner : corners) {
        // All corners get the same texture coordinate, so the polygon takes its colour from the
        // middle of the texture.
        indices.push_back(addVertex(bone, corner, normal, Point2F(0.5f, 0.5f)));
    }
    for (U32 i = 1; i + 1 < indices.size(); ++i) {
        // Swapping the last two corners reverses the winding. Five corners give (0,2,1), (0,3,2)
        // and (0,4,3).
        mTriangles.push_back({{indices[0], indices[i + 1], indices[i]}, material});
    }
}

// Corners counter-clockwise seen from outside, wound as addPolygon's.
void SkinBuilder::addQuad(S32 bone, const Point3F (&corners)[4], U32 material) {
    // Callers list an upright face's lower edge first, so the second coordinate is 0 at its bottom
    // and 1 at its top.
    const Point2F uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Point3F normal = normalized(cross(corners[1] - corners[0], corners[2] - corners[0]));
    U16 indices[4];
    for (U32 i = 0; i < 4; ++i) {
        indices[i] = addVertex(bone, corners[i], normal, uvs[i]);
    }
    mTriangles.push_back({{indices[0], indices[2], indices[1]}, material});
    mTriangles.push_back({{indices[0], indices[3], indices[2]}, material});
}

void SkinBuilder::addBox(const std::string& bone, const Point3F& lo, const Point3F& hi,
                         U32 material) {
    const S32 index = boneIndex(mSkeleton, bone);
    if (index < 0) {
        return;
    }
    // The faces run +x, -x, +y, -y, +z, -z. Each of lo's coordinates must be below hi's: swapping
    // the two on one axis turns the faces inside out.
    const Point3F faces[6][4] = {
        {{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}},
        {{lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}},
        {{hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}},
        {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}},
        {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}},
        {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}},
    };
    for (const auto& face : faces) {
        addQuad(index, face, material);
    }
}

void SkinBuilder::addPrism(const std::string& bone, const Point3F& centre, F32 radius, F32 height,
                           U32 sides, U32 material) {
    const S32 index = boneIndex(mSkeleton, bone);
    if (index < 0 || sides < 3) {
        return;
    }
    std::vector<Point3F> bottom;
    std::vector<Point3F> top;
    for (U32 i = 0; i < sides; ++i) {
        // Corners run counter-clockwise seen from above, starting at +x. The radius reaches the
        // corners, not the flat sides: with 4 sides and radius 1 the sides are about 0.707 from
        // the centre.
        const F32 angle = TwoPi * F32(i) / F32(sides);
        const Point3F rim(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle),
                          centre.z);
        bottom.push_back(rim);
        top.push_back(rim + Point3F(0.0f, 0.0f, height));
    }
    for (U32 i = 0; i < sides; ++i) {
        // Wraps round so that the last side closes against the first corner.
        const U32 next = (i + 1) % sides;
        const Point3F side[4] = {bottom[i], bottom[next], top[next], top[i]};
        addQuad(index, side, material);
    }
    addPolygon(index, top, material);
    // Seen from below the ring runs clockwise, so it is reversed for the cap. This must follow the
    // side loop, which pairs bottom[i] with top[i].
    std::reverse(bottom.begin(), bottom.end());
    addPolygon(index, bottom, material);
}

ShapeFiles::Mesh SkinBuilder::buildRigid() const {
    std::vector<Triangle> sorted = mTriangles;
    // Sorting brings each material's triangles together, so the loop below opens one primitive per
    // material; stability keeps their order of adding within it.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Triangle& a, const Triangle& b) { return a.material < b.material; });
    ShapeFiles::Mesh mesh;
    mesh.verts = mVerts;
    mesh.norms = mNorms;
    mesh.tverts = mTverts;
    mesh.vertsPerFrame = S32(mVerts.size());
    for (const Triangle& triangle : sorted) {
        // matIndex also carries the primitive type, hence the mask. Materials 1, 0, 1 sort to 0,
        // 1, 1 and give two primitives: start 0 with 3 indices, then start 3 with 6.
        if (mesh.primitives.empty() ||
            (mesh.primitives.back().matIndex & MeshPrimitive::MaterialMask) != triangle.material) {
            MeshPrimitive primitive;
            primitive.start = U32(mesh.indices.size());
            primitive.matIndex = triangle.material | MeshPrimitive::Triangles;
            mesh.primitives.push_back(primitive);
        }
        mesh.indices.insert(mesh.indices.end(), triangle.corners, triangle.corners + 3);
        mesh.primitives.back().numElements += 3;
    }
    for (const Point3F& v : mVerts) {
        mesh.bounds.growToIncludePoint(v);
    }
    mesh.center = mesh.bounds.center();
    const Point3F half = (mesh.bounds.max - mesh.bounds.min) * 0.5f;
    mesh.radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    return mesh;
}

ShapeFiles::Mesh SkinBuilder::buildSkinned() const {
    ShapeFiles::Mesh mesh = buildRigid();
    mesh.type = TSMesh::SkinMeshType;
    ShapeFiles::Skin& skin = mesh.skin;
    skin.initialVerts = mVerts;
    skin.initialNorms = mNorms;
    for (U32 v = 0; v < mVerts.size(); ++v) {
        const S32 node = mVertexBones[v];
        // nodeIndices holds each bone in use once, in order of first use, and boneIndices points
        // into that list, not into the skeleton. Vertices on bones 5, 5, 2 give nodeIndices 5, 2
        // and boneIndices 0, 0, 1.
        auto known = std::find(skin.nodeIndices.begin(), skin.nodeIndices.end(), node);
        if (known == skin.nodeIndices.end()) {
            skin.nodeIndices.push_back(node);
            // Rest-pose space into the bone's: bones are not turned at rest.
            Matrix44F intoBone(true);
            const Point3F rest = restPosition(mSkeleton, U32(node));
            intoBone.setColumn(3, Point3F(-rest.x, -rest.y, -rest.z));
            skin.initialTransforms.push_back(intoBone);
            // push_back may have moved the list's storage, so the iterator is taken anew before
            // the subtraction below.
            known = skin.nodeIndices.end() - 1;
        }
        skin.vertexIndices.push_back(S32(v));
        skin.boneIndices.push_back(S32(known - skin.nodeIndices.begin()));
        skin.weights.push_back(1.0f);
    }
    // The vertices now live in the skin as initialVerts and initialNorms; vertsPerFrame keeps
    // their count.
    mesh.verts.clear();
    mesh.norms.clear();
    return mesh;
}

// ---- Shapes --------------------------------------------------------------------------------

ShapeFiles::ShapeDescription baseShape(const Skeleton& skeleton, const Box3F& bounds,
                                       const std::string& detailName) {
    ShapeFiles::ShapeDescription shape;
    addSkeleton(shape, skeleton, bounds, detailName);
    return shape;
}

ShapeFiles::ShapeDescription partShape(const Skeleton& skeleton, const Box3F& bounds,
                                       const std::string& objectName, ShapeFiles::Mesh mesh,
                                       const std::vector<std::string>& materials, S32 objectNode,
                                       const std::string& detailName) {
    ShapeFiles::ShapeDescription shape;
    addSkeleton(shape, skeleton, bounds, detailName);
    // Added after the bones and the detail, so that the bone names stay first.
    const S32 name = ShapeFiles::addName(shape, objectName);
    shape.objects.push_back(ShapeFiles::object(name, 1, 0, objectNode));
    shape.subShapes[0].numObjects = 1;
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.meshes.push_back(std::move(mesh));
    for (const std::string& material : materials) {
        shape.materials.push_back({material});
    }
    return shape;
}

void addCollisionBoxes(ShapeFiles::ShapeDescription& shape, const Skeleton& skeleton,
                       const std::vector<Box3F>& boxes, S32 node) {
    // Nothing is added unless the shape has its subshape and node is a bone of the skeleton.
    if (shape.subShapes.empty() || node < 0 || U32(node) >= skeleton.size()) {
        return;
    }
    const std::string bone = skeleton[U32(node)].name;
    const Point3F rest = restPosition(skeleton, U32(node));
    for (U32 i = 0; i < boxes.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const S32 detailNumber = S32(shape.details.size());
        shape.details.push_back(ShapeFiles::detail(
            ShapeFiles::addName(shape, "Collision-" + number), 0, detailNumber, -1.0f));
        // An object's meshes go by detail number: none at the details before its own.
        const S32 first = S32(shape.meshes.size());
        // On a shape with one detail, the first box gets one filler and its mesh, the second two
        // fillers and its mesh. first is taken before the fillers so that the object's range
        // covers them.
        for (S32 d = 0; d < detailNumber; ++d) {
            ShapeFiles::Mesh none;
            none.type = NoMeshType;
            shape.meshes.push_back(none);
        }
        // The node's mesh is in the node's space.
        SkinBuilder box(skeleton);
        box.addBox(bone, boxes[i].min, boxes[i].max, 0);
        ShapeFiles::Mesh mesh = box.buildRigid();
        for (Point3F& v : mesh.verts) {
            // The node's own transform adds rest back; without this step the box would be
            // displaced twice. Normals and radius do not change under a shift.
            v = v - rest;
        }
        mesh.bounds.min = mesh.bounds.min - rest;
        mesh.bounds.max = mesh.bounds.max - rest;
        mesh.center = mesh.center - rest;
        shape.meshes.push_back(std::move(mesh));
        shape.objects.push_back(ShapeFiles::object(ShapeFiles::addName(shape, "Col-" + number),
                                                   detailNumber + 1, first, node));
        shape.objectStates.push_back({1.0f, 0, 0});
        shape.subShapes[0].numObjects += 1;
    }
    // The boxes use material 0, so the shape needs at least one; materials it already has are
    // kept.
    if (shape.materials.empty()) {
        shape.materials.push_back({"collision"});
    }
}

} // namespace AvatarParts
