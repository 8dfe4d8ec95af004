// Avatar part shapes: a skeleton of named bones, skinned meshes made of boxes and upright
// prisms that each follow one bone, and the shapes an avatar is assembled from (the base
// shape with the skeleton alone, and part shapes with the same skeleton and one mesh object).
// Every shape of one skeleton lists the bone names first, in skeleton order, so that their
// node records agree when the part shapes are stitched into the base shape.
#pragma once

#include "content/shapeFiles.h"
#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace AvatarParts {

// A bone: its name, its parent's index (-1 for the root; parents come before their
// children) and its rest offset from the parent. Bones are not turned at rest.
struct Bone {
    std::string name;
    S32 parent = -1;
    Point3F offset;
};
using Skeleton = std::vector<Bone>;

// The bone's index; -1 when the skeleton has no bone of that name.
S32 boneIndex(const Skeleton& skeleton, const std::string& name);
// The bone's rest position in shape space.
Point3F restPosition(const Skeleton& skeleton, U32 bone);

// Gathers boxes and prisms, each following one bone fully, into one skinned mesh whose
// rest pose is given in shape space. Faces have their own vertices and flat normals pointing
// out, texture coordinates spanning each face, and wind clockwise seen from outside (the
// shape renderer's front faces).
class SkinBuilder {
public:
    explicit SkinBuilder(const Skeleton& skeleton) : mSkeleton(skeleton) {}

    // Both add nothing for a bone the skeleton does not have.
    void addBox(const std::string& bone, const Point3F& lo, const Point3F& hi, U32 material);
    // An upright prism of sides faces (at least 3) around centre.x, centre.y, from
    // centre.z up by height, with a cap at both ends.
    void addPrism(const std::string& bone, const Point3F& centre, F32 radius, F32 height, U32 sides,
                  U32 material);
    bool empty() const { return mTriangles.empty(); }
    // Triangles are grouped into one primitive per material, in material order. The
    // skinned mesh keeps the rest pose; the rigid one is the rest pose itself, for a shape
    // that does not move its bones.
    ShapeFiles::Mesh buildSkinned() const;
    ShapeFiles::Mesh buildRigid() const;

private:
    struct Triangle {
        U16 corners[3];
        U32 material;
    };
    void addQuad(S32 bone, const Point3F (&corners)[4], U32 material);
    void addPolygon(S32 bone, const std::vector<Point3F>& corners, U32 material);
    U16 addVertex(S32 bone, const Point3F& position, const Point3F& normal, const Point2F& uv);

    const Skeleton& mSkeleton;
    std::vector<Point3F> mVerts;
    std::vector<Point3F> mNorms;
    std::vector<Point2F> mTverts;
    std::vector<S32> mVertexBones;
    std::vector<Triangle> mTriangles;
};

// The base shape: the skeleton's nodes, one subshape and one detail named detailName, and
// no objects or meshes. bounds is the shape's box.
ShapeFiles::ShapeDescription baseShape(const Skeleton& skeleton, const Box3F& bounds,
                                       const std::string& detailName = "detail2");
// A part: the base shape's skeleton and detail, and one object named objectName whose only
// mesh is mesh, with the materials named in index order. The object is attached to the
// node objectNode; a skinned mesh is attached to none (-1) and moves with its bones.
ShapeFiles::ShapeDescription partShape(const Skeleton& skeleton, const Box3F& bounds,
                                       const std::string& objectName, ShapeFiles::Mesh mesh,
                                       const std::vector<std::string>& materials,
                                       S32 objectNode = -1,
                                       const std::string& detailName = "detail2");
// Adds to a shape of skeleton one collision detail per box, "Collision-1" onwards, each
// with one object on node whose only mesh there is the closed box: what players and other
// movers collide with, as a convex each. The drawn details draw none of them.
void addCollisionBoxes(ShapeFiles::ShapeDescription& shape, const Skeleton& skeleton,
                       const std::vector<Box3F>& boxes, S32 node = 0);

} // namespace AvatarParts
