// The GL names the interior passes use beyond the shared list: fog, the fog-coordinate
// extension, polygon offset and the alpha test; the cube-map reflections.
#pragma once

#include "math/mMatrix.h"
#include "platform/glTypes.h"

namespace InteriorGL {

constexpr GLenum Fog = 0x0B60;
constexpr GLenum FogStart = 0x0B63;
constexpr GLenum FogEnd = 0x0B64;
constexpr GLenum FogMode = 0x0B65;
constexpr GLenum FogColor = 0x0B66;
constexpr GLenum FogCoordinateSource = 0x8450; // GL_FOG_COORDINATE_SOURCE_EXT
constexpr GLenum FogCoordinate = 0x8451;       // GL_FOG_COORDINATE_EXT
constexpr GLenum FragmentDepth = 0x8452;       // GL_FRAGMENT_DEPTH_EXT
constexpr GLenum FogCoordinateArray = 0x8457;  // GL_FOG_COORDINATE_ARRAY_EXT
constexpr GLenum PolygonOffsetFill = 0x8037;
constexpr GLenum AlphaTest = 0x0BC0;
constexpr GLenum Greater = 0x0204;
constexpr GLenum OneMinusDestinationColor = 0x0307;

// The active unit draws a cube map with reflection coordinates turned by the camera matrix;
// and back to no cube map, no coordinate generation and an identity texture matrix.
void enableCubeMap(U32 cubeName, const Matrix44F& cameraMatrix);
void disableCubeMap();

} // namespace InteriorGL
