// Drawing a sorted mesh: the cluster walk from the frame's start cluster, and the queries a
// sorted mesh refuses.
#include "dgl/viewGL.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMeshGL.h"
#include "ts/tsRenderState.h"
#include "ts/tsSortedMesh.h"

// Draws the mesh by handing one frame's vertex arrays to OpenGL and then following a single chain
// of clusters picked by where the camera is. render finds the camera in mesh space from the
// inverse modelview matrix, and nextCluster turns it into the next link after each cluster's
// primitives are drawn. The current material and its flags sit in gTSRenderState and outlast the
// call, so render compares against them before changing material. The collision and plane queries
// just return false.
S32 TSSortedMesh::nextCluster(S32 c, const Point3F& camera) const {
    const SortCluster& cluster = clusters[U32(c)];
    if (cluster.frontCluster == cluster.backCluster) {
        return cluster.frontCluster;
    }
    // A camera exactly on the plane takes the back successor: with normal (0, 0, 1) and k = 2, z =
    // 5 goes to the front and z = 2 to the back.
    return mDot(cluster.normal, camera) > cluster.k ? cluster.frontCluster : cluster.backCluster;
}

void TSSortedMesh::render(S32 frame, S32 matFrame, TSMaterialList* materials) {
    // Material frame 0 makes the texture coordinates follow the vertex frame: frame 3 with
    // matFrame 0 uses entry 3, with matFrame 2 entry 2.
    const U32 texFrame = U32(matFrame == 0 ? frame : matFrame);
    if (frame < 0 || matFrame < 0 || U32(frame) >= startCluster.count ||
        U32(frame) >= firstVerts.count || U32(frame) >= numVerts.count ||
        texFrame >= firstTVerts.count) {
        return;
    }
    TSRenderState& rs = gTSRenderState;
    if (meshType & Billboard) {
        setupBillboard();
    }
    Matrix44F toMesh;
    ViewGL::readModelview(toMesh);
    Point3F camera(0.0f, 0.0f, 0.0f);
    // The eye is the origin of view space, so the inverse's translation column is its place in
    // mesh space. Without an inverse the camera stays at the mesh origin.
    if (toMesh.fullInverse()) {
        toMesh.getColumn(3, camera);
    }

    const U32 firstVert = U32(firstVerts[U32(frame)]);
    const S32 vertCount = numVerts[U32(frame)];
    const Point2F* coordinates = tverts.address + firstTVerts[texFrame];
    glVertexPointer(3, GL_FLOAT, 0, verts.address + firstVert);
    glNormalPointer(GL_FLOAT, 0, normalsOfFrame(firstVert));
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    if (rs.detailMode == TSRenderState::DetailOnUnit ||
        rs.detailMode == TSRenderState::DetailFadedOnUnit0) {
        TSGL::clientUnit(rs.detailUnit);
        // Each client texture unit keeps its own coordinate pointer, so the detail unit needs the
        // same one set again.
        glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
        TSGL::clientUnit(rs.baseUnit);
    }
    const S32 coordinatesLeft = S32(tverts.count) - firstTVerts[texFrame];
    // Only vertices that have texture coordinates are locked: 40 vertices with 30 coordinates left
    // lock 30.
    TSGL::lockArrays(vertCount < coordinatesLeft ? vertCount : coordinatesLeft);
    if (alwaysWriteDepth) {
        glDepthMask(GL_TRUE);
    }

    // Every cluster is visited at most once on a path through a tree; a file whose links
    // form a cycle stops after as many steps as there are clusters.
    S32 c = startCluster[U32(frame)];
    for (U32 steps = 0; c >= 0 && U32(c) < clusters.count && steps < clusters.count; ++steps) {
        const SortCluster& cluster = clusters[U32(c)];
        for (S32 p = cluster.startPrimitive; p < cluster.endPrimitive; ++p) {
            const MeshPrimitive& primitive = primitives[U32(p)];
            if ((primitive.matIndex ^ rs.currentMaterial) & MeshPrimitive::MaterialKeyMask) {
                setMaterial(primitive.matIndex, materials);
                // Repeated after each material change, so that the new material cannot leave depth
                // writes off.
                if (alwaysWriteDepth) {
                    glDepthMask(GL_TRUE);
                }
            }
            glDrawElements(primitive.glMode(), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                           indices.address + primitive.start);
        }
        c = nextCluster(c, camera);
    }

    TSGL::unlockArrays();
    if (alwaysWriteDepth && (rs.currentFlags & TSMaterialList::Translucent)) {
        glDepthMask(GL_FALSE);
    }
}

bool TSSortedMesh::emitPolys(S32, AbstractPolyList*, U32&) {
    return false;
}

bool TSSortedMesh::rayTest(S32, const Point3F&, const Point3F&, RayHitInfo*) {
    return false;
}

bool TSSortedMesh::buildPlanes() {
    return false;
}
