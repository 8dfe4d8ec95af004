// Draw2D's small 3-D shapes: the wire box, camera-facing squares and the wavy disc and ring
// of the selection marker.
#include "dgl/draw2D.h"

#include "platform/glEntryTable.h"

#include <cmath>

namespace {

// The unit cube's corners and the corner quadruple of each face.
const F32 CubeCorners[8][3] = {
    {-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1},
    {1, -1, -1},  {1, -1, 1},  {1, 1, -1},  {1, 1, 1},
};
const U32 CubeFaces[6][4] = {
    {0, 4, 6, 2}, {0, 2, 3, 1}, {0, 1, 5, 4}, {3, 2, 6, 7}, {7, 6, 4, 5}, {3, 7, 5, 1},
};

// Texture coordinates and corners (in units of half the side) of the squares.
const F32 SquareTexCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const F32 SquareCorners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

constexpr U32 DiscPoints = 32;
constexpr U32 RingPoints = 128;

F32 wave(F32 time, F32 angle) {
    return 0.5f * std::sin(14.0f * angle - 0.025f * time) +
           0.5f * std::sin(7.0f * angle + 0.025f * time);
}

void waveVertex(F32 amplitude, F32 time, F32 angle) {
    const F32 radius = 1.0f + amplitude * wave(time, angle);
    glVertex3f(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
}

} // namespace

void drawWireBox(const Point3F& halfExtents, const Point3F& centre) {
    glDisable(GL_CULL_FACE);
    for (const U32* face : CubeFaces) {
        glBegin(GL_LINE_LOOP);
        for (U32 i = 0; i < 4; ++i) {
            const F32* corner = CubeCorners[face[i]];
            glVertex3f(centre.x + corner[0] * halfExtents.x, centre.y + corner[1] * halfExtents.y,
                       centre.z + corner[2] * halfExtents.z);
        }
        glEnd();
    }
}

namespace Draw2D {

void rotatedSquare(const Point2F& centre, F32 size, F32 angle) {
    const F32 half = size * 0.5f;
    const F32 c = std::cos(angle);
    const F32 s = std::sin(angle);
    glBegin(GL_QUADS);
    for (U32 i = 0; i < 4; ++i) {
        const F32 x = SquareCorners[i][0] * half;
        const F32 y = SquareCorners[i][1] * half;
        glTexCoord2f(SquareTexCoords[i][0], SquareTexCoords[i][1]);
        glVertex2f(centre.x + c * x - s * y, centre.y + s * x + c * y);
    }
    glEnd();
}

void facingSquare(const Point3F& centre, F32 size, F32 angle) {
    // The modelview's rotation is orthonormal: its inverse is its transpose.
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const F32 half = size * 0.5f;
    const F32 c = std::cos(angle);
    const F32 s = std::sin(angle);
    glBegin(GL_QUADS);
    for (U32 i = 0; i < 4; ++i) {
        const F32 px = SquareCorners[i][0] * half;
        const F32 pz = SquareCorners[i][1] * half;
        // Turned about y in the x-z plane.
        const F32 local[3] = {c * px + s * pz, 0.0f, -s * px + c * pz};
        F32 world[3];
        for (U32 row = 0; row < 3; ++row) {
            // Row of the transpose = column of the GL (column-major) matrix.
            world[row] = modelview[row * 4 + 0] * local[0] + modelview[row * 4 + 1] * local[1] +
                         modelview[row * 4 + 2] * local[2];
        }
        glTexCoord2f(SquareTexCoords[i][0], SquareTexCoords[i][1]);
        glVertex3f(centre.x + world[0], centre.y + world[1], centre.z + world[2]);
    }
    glEnd();
}

void waveDisc(F32 amplitude, F32 time) {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(0.0f, 0.0f, 0.0f);
    for (U32 i = 0; i <= DiscPoints; ++i) {
        waveVertex(amplitude, time, F32(i) * 2.0f * F32(M_PI) / F32(DiscPoints));
    }
    glEnd();
}

void waveRing(F32 amplitude, F32 time) {
    glBegin(GL_LINE_LOOP);
    for (U32 i = 0; i < RingPoints; ++i) {
        waveVertex(amplitude, time, F32(i) * 2.0f * F32(M_PI) / F32(RingPoints));
    }
    glEnd();
}

} // namespace Draw2D
