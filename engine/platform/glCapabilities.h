// What the current GL driver offers, refreshed by every display-device activation, and the
// preferences that switch extensions off. An extension is usable when its capability is set
// and its preference (where it has one) does not switch it off; every renderer applies that
// rule.
#pragma once

#include "platform/types.h"

struct GLCapabilities {
    bool multitextureSupported = false;
    bool packedPixelsSupported = false;
    bool texEnvAddSupported = false;
    bool compiledVertexArraySupported = false;
    bool texEnvCombineSupported = false;
    bool vertexArrayRangeSupported = false;
    bool fogCoordSupported = false;
    bool edgeClampSupported = false;
    bool textureCompressionSupported = false;
    bool s3tcSupported = false;
    bool fxt1Supported = false;
    bool anisotropySupported = false;
    bool palettedTextureSupported = false;
    bool generateMipmapSupported = false;
    bool cubeMapSupported = false;
    bool swapIntervalSupported = false;
    // The GL library has every vertex-buffer function.
    bool vertexBufferSupported = false;

    // The metrics mode's counters, and which of them the next draw call adds to (0..3).
    S32 triCount[4] = {};
    S32 primCount[4] = {};
    S32 metricsBucket = 0;

    F32 maxAnisotropy = 0.0f; // kept from the last driver that offered anisotropic filtering
    S32 maxTextureUnits = 0;
    bool isDirect3D = false;

    // Bound to "$pref::OpenGL::<field name>" at game start; detection never touches them.
    bool disableEXTPalettedTexture = false;
    bool disableEXTCompiledVertexArray = false;
    bool disableEXTTexEnvCombine = false;
    bool disableARBMultitexture = false;
    bool disableEXTFogCoord = false;
    bool disableARBTextureCompression = false;
};

extern GLCapabilities gGLCapabilities;
