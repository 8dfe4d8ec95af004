// TSRenderState: the one record through which a shape instance tells the mesh renderer how
// to draw the current detail. The instance fills its fields before each draw; the mesh
// renderer keeps its own material and alpha state in the last group. Main thread only.
#pragma once

#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

struct TSRenderState {
    enum EnvironmentMode : S32 {
        NoEnvironment = 0,
        EnvironmentOneUnit = 1,
        EnvironmentTwoUnits = 2,
        EnvironmentMultiPass = 3,
    };
    enum DetailMode : S32 {
        NoDetail = 4,
        DetailOnUnit = 5,
        DetailFadedOnUnit0 = 6,
        DetailMultiPass = 7,
    };
    enum FogMode : S32 {
        NoFog = 8,
        FogOnUnit = 9,
        FogMultiPass = 11,
    };
    enum ToonMode : S32 {
        ToonShellInk = 13,
        ToonOff = 14,
    };

    // Set by the instance for one draw.
    const Matrix44F* pushedTransform = nullptr;
    S32 detail = 0;
    F32 intraDetail = 0.0f;
    S32 environmentMode = NoEnvironment;
    S32 detailMode = 0;
    S32 detailUnit = 0;
    S32 environmentUnit = 0;
    F32 environmentAlpha = 0.0f;
    U32 environmentMap = 0;
    U32 environmentCubeMap = 0;
    Matrix44F cubeMapMatrix;
    ColorF toonFillColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ColorF toonEdgeColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    S32 toonOutlineWidth = 0;
    U32 toonTexture = 0;
    S32 toonMode = 0;
    S32 outlinePass = 0;
    S32 toonUnit = 0;
    Matrix44F toonTextureMatrix;
    F32 toonOutlineScale = 0.0f;
    S32 baseUnit = 0;
    F32 detailAlpha = 0.0f;
    bool alphaFadeOn = false;
    F32 fadeAlpha = 0.0f;
    bool blendModeOn = false;
    S32 blendMode = 0;
    bool vertexScaleOn = false;
    F32 vertexScale = 0.0f;
    const Point3F* scale = nullptr;
    bool fogOn = false;
    S32 fogMode = 0;
    S32 fogUnit = 0;
    F32 fogColor[3] = {0.0f, 0.0f, 0.0f};
    F32 fogAmount = 0.0f;
    TextureHandle* fogTexture = nullptr;
    bool overrideTextureOn = false;
    TextureHandle overrideTexture;

    // The mesh renderer's own state between beginMeshRender and endMeshRender.
    U32 currentMaterial = 0;
    U32 currentFlags = 0;
    F32 detailScale = 0.0f;
    F32 objectFade = 0.0f;
    F32 fogFactor = 0.0f;
    F32 environmentFactor = 0.0f;
    F32 shapeFade = 0.0f;
    F32 currentAlpha = 0.0f;
    bool fading = false;
    bool lightingWasOn = false;
    bool textureMatrixPushed = false;

    // The node transforms of the instance being drawn; null between draws.
    static const Vector<Matrix44F>* nodeTransforms;
    // The overall alpha of the world object being drawn (1 opaque), set by world objects.
    static F32 objectAlpha;
};

extern TSRenderState gTSRenderState;
