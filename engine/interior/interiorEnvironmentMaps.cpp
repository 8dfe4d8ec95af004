// The environment-map sub-pass of the light-mapped pass: each prepared surface whose
// material has a reflection is drawn again over itself, its base texture on unit 0 and the
// reflection on unit 1 (sphere-mapped, or a cube map with reflection coordinates in the
// fogged variant), blended at the material's reflectance.
#include "interior/interior.h"

#include "dgl/materialList.h"
#include "dgl/viewGL.h"
#include "interior/interiorGL.h"
#include "interior/interiorInstance.h"
#include "platform/glEntryTable.h"

#include <cmath>

namespace {

// Sphere-map coordinates of the view ray from the camera to p reflected off the plane.
void sphereCoordinates(const Point3F& p, const Point3F& camera, const Point3F& n, F32& s, F32& t) {
    // Point, camera and normal must share one space, and n must have unit length. Its sign does
    // not matter: n and -n reflect to the same ray.
    const Point3F v = p - camera;
    const Point3F r = v - n * (2.0f * mDot(v, n));
    // A ray of (0, 0, 1) gives m = 4 and the centre (0.5, 0.5); (1, 0, 0) gives m = 2.83 and s =
    // 0.85. Only (0, 0, -1) makes m zero, and the centre then replaces a division by zero.
    const F32 m = 2.0f * std::sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0f) * (r.z + 1.0f));
    s = m > 0.0f ? r.x / m + 0.5f : 0.5f;
    t = m > 0.0f ? r.y / m + 0.5f : 0.5f;
}

} // namespace

void InteriorGL::enableCubeMap(U32 cubeName, const Matrix44F& cameraMatrix) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeName);
    for (GLenum coord : {GL_S, GL_T, GL_R}) {
        glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    }
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    // Reflection coordinates are generated in eye space, so the texture matrix has to turn them by
    // the camera. The mode goes back to modelview because later matrix calls act on whichever
    // matrix is current.
    glMatrixMode(GL_TEXTURE);
    ViewGL::replaceCurrentMatrix(cameraMatrix);
    glMatrixMode(GL_MODELVIEW);
}

// Leaves GL_TEXTURE_2D disabled on the unit; the caller enables it again if it goes on with flat
// textures.
void InteriorGL::disableCubeMap() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

void Interior::renderEnvironmentMaps(bool fogged) {
    const RenderFrame& frame = renderFrame();
    if (!InteriorInstance::smPreferences.showEnvironmentMaps || frame.envMapSurfaces.empty()) {
        return;
    }
    // The offset pulls the second drawing towards the viewer so that it does not fight the first
    // in the depth buffer. Fog is not switched on again here, so code that runs afterwards must
    // not count on it.
    if (fogged) {
        glDisable(InteriorGL::Fog);
        glEnable(InteriorGL::PolygonOffsetFill);
        glPolygonOffset(-1.0f, -1.0f);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const MaterialList* materials = materialList.get();
    for (const U16 index : frame.envMapSurfaces) {
        const Surface& surface = surfaces[index];
        const U32 material = surface.textureIndex;
        if ((surface.surfaceFlags & FlagTranslucent) || surface.windingCount < 3 || !materials ||
            material >= materials->handles.size() || material >= environmentMaps.size()) {
            continue;
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glBindTexture(GL_TEXTURE_2D, drawnTextureName(materials->handles[material]));
        glActiveTextureARB(GL_TEXTURE1_ARB);
        // Name 0 stands for no cube map, and the surface then takes the sphere-mapped path even
        // when fogged.
        const U32 cubeName =
            material < environmentCubeMaps.size() ? environmentCubeMaps[material].glName() : 0;
        const bool cube = fogged && cubeName != 0;
        if (cube) {
            InteriorGL::enableCubeMap(cubeName, frame.cameraMatrix);
        } else {
            glBindTexture(GL_TEXTURE_2D, drawnTextureName(environmentMaps[material]));
        }
        const Point3F n = getPlane(surface.planeRef).normal();
        // Read under the bound checked for environmentMaps, so this table must be at least as
        // long.
        const F32 reflectance = environmentReflectance[material];
        const TexGenPlanes& base = texGenEquations[surface.texGenIndex];
        glBegin(GL_TRIANGLE_STRIP);
        for (U32 k = 0; k < surface.windingCount; ++k) {
            const PaddedPoint& point = points[windings[surface.windingStart + k]];
            const Point3F& p = point.point;
            // Fog fades the reflection through alpha: reflectance 0.5 at fogCoord 0.4 gives 0.3,
            // and at fogCoord 1 nothing is left.
            glColor4f(1.0f, 1.0f, 1.0f,
                      fogged ? reflectance * (1.0f - point.fogCoord) : reflectance);
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, base.planeX.distanceTo(p),
                                 base.planeY.distanceTo(p));
            if (cube) {
                // The normal feeds the generated reflection coordinates, so unit 1 needs none of
                // its own here.
                glNormal3f(n.x, n.y, n.z);
            } else {
                F32 s = 0.0f;
                F32 t = 0.0f;
                sphereCoordinates(p, frame.cameraPosition, n, s, t);
                glMultiTexCoord2fARB(GL_TEXTURE1_ARB, s, t);
            }
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
        if (cube) {
            InteriorGL::disableCubeMap();
            // Unit 1 is still active, and the next surface may need its flat texture.
            glEnable(GL_TEXTURE_2D);
        }
    }
    glDisable(InteriorGL::PolygonOffsetFill);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}
