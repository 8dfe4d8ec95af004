#include "interior/interiorTrans.h"

#include "dgl/materialList.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"

#include <cstring>

InteriorTrans::InteriorTrans(InteriorInstance* owner, Interior* interior, U32 surfaceIndex,
                             U32 lightMapIndex)
    : mInterior(interior), mOwner(owner), mSurfaceIndex(surfaceIndex),
      mLightMapIndex(lightMapIndex) {}

void InteriorTrans::setupSurface() {
    if (!mOwner) {
        return;
    }
    const Interior::Surface& surface = mInterior->surfaces[mSurfaceIndex];
    const MaterialList* materials = mOwner->materialList(0);
    mBaseTexture = materials && surface.textureIndex < materials->handles.size()
                       ? materials->handles[surface.textureIndex]
                       : TextureHandle();
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    recomputeWorldBox();
    setTransform(mOwner->getTransform());
    Matrix44F scaled = mOwner->getTransform();
    const Point3F& scale = mOwner->getScale();
    for (U32 row = 0; row < 3; ++row) {
        scaled(row, 0) *= scale.x;
        scaled(row, 1) *= scale.y;
        scaled(row, 2) *= scale.z;
    }
    applyRenderTransform(scaled);
    mCentre = mOwner->getPosition();
    mAlpha = F32(surface.translucentByte);
    mTextureIndex = surface.textureIndex;
    const Plane3F plane = mInterior->getPlane(surface.planeRef);
    mNormal = Point3F(plane.x, plane.y, plane.z);
    if (mVertices.empty()) {
        buildArrays();
    }
    if (mVertexCount >= 3) {
        mCentre = mCentre +
                  (mVertices[0].position + mVertices[1].position + mVertices[2].position) *
                      (1.0f / 3.0f);
    }
}

// The light-mapped layout of the interior passes, with the strip's triangles kept in one
// winding.
void InteriorTrans::buildArrays() {
    const Interior::Surface& surface = mInterior->surfaces[mSurfaceIndex];
    mVertexCount = surface.windingCount;
    mVertices.assign(mVertexCount, InteriorRenderBatch::Vertex{});
    const Interior::TexGenPlanes& base = mInterior->texGenEquations[surface.texGenIndex];
    const Interior::TexGenPlanes& lightMap = mInterior->lightMapTexGens[mSurfaceIndex];
    for (U32 k = 0; k < mVertexCount; ++k) {
        const Interior::PaddedPoint& p =
            mInterior->points[mInterior->windings[surface.windingStart + k]];
        InteriorRenderBatch::Vertex& v = mVertices[k];
        v.position = p.point;
        std::memcpy(&v.word, &p.fogCoord, sizeof(v.word));
        v.baseS = base.planeX.distanceTo(p.point);
        v.baseT = base.planeY.distanceTo(p.point);
        v.lightMapS = lightMap.planeX.distanceTo(p.point);
        v.lightMapT = lightMap.planeY.distanceTo(p.point);
    }
    mIndices.clear();
    for (U32 k = 2; k < mVertexCount; ++k) {
        mIndices.push_back(k % 2 == 0 ? k - 2 : k - 1);
        mIndices.push_back(k % 2 == 0 ? k - 1 : k - 2);
        mIndices.push_back(k);
    }
}
