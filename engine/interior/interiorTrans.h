// InteriorTrans: one translucent surface of a placed interior's first detail level, kept
// as its own scene object so that it sorts with the other translucent objects. Never
// registered nor added to a container; its owner creates, places and deletes it.
#pragma once

#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "interior/interiorRenderBatch.h"
#include "sim/sceneObject.h"

class Interior;
class InteriorInstance;

class InteriorTrans : public SceneObject {
public:
    InteriorTrans(InteriorInstance* owner, Interior* interior, U32 surfaceIndex,
                  U32 lightMapIndex);

    // Places the object on its owner and, the first time, builds the surface's arrays;
    // run again whenever the owner moves.
    void setupSurface();
    // The surface blended over the scene with its light map and base texture.
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    // The draw colour's alpha: 1 with "$pref::VRN::OpenGL::TransparentDifFix" (as read by
    // the last construction), else the surface's translucency over 100.
    F32 drawAlpha() const;

    U32 vertexCount() const { return mVertexCount; }
    const Vector<InteriorRenderBatch::Vertex>& vertices() const { return mVertices; }
    const Vector<U32>& indices() const { return mIndices; }
    F32 alpha() const { return mAlpha; }
    const Point3F& normal() const { return mNormal; }
    const Point3F& centre() const { return mCentre; }

private:
    void buildArrays();
    void restoreState(bool multitexture);
    void renderReflection(SceneRenderPass* pass);

    // "$pref::VRN::OpenGL::TransparentDifFix" as the last construction read it.
    static bool smTransparentDifFix;

    Vector<InteriorRenderBatch::Vertex> mVertices;
    Vector<U32> mIndices;
    U32 mVertexCount = 0;
    F32 mAlpha = 0.0f;
    U32 mTextureIndex = 0;
    Point3F mNormal;
    TextureHandle mBaseTexture;
    Interior* mInterior = nullptr;
    InteriorInstance* mOwner = nullptr;
    U32 mSurfaceIndex = 0;
    U32 mLightMapIndex = 0;
    Point3F mCentre;
};
