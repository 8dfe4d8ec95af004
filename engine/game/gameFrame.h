// The game's per-frame services to the client's 3-D views: the camera query, the world
// drawn and the screen filters over it.
#pragma once

#include "platform/types.h"

struct CameraQuery;
struct Matrix44F;
struct Point3F;

// The control camera, its blend advanced by one 32 ms step; near 0.1, far the client
// scene's visible distance (1000 without a client scene). False without a server
// connection or a view.
bool processCameraQuery(CameraQuery* query);

// The server connection's control camera (no blend step) and its view object's velocity;
// false without a connection or a view object.
bool getCameraTransform(Matrix44F* transform, Point3F* velocity);

// The client scene with every object type, depth-tested (less or equal) over a cleared depth
// buffer with culling off; depth testing is off again afterwards.
void renderWorld();

// Full-screen tints over the world, in order: damage flash (red, at most 0.76), white-out,
// blackout, the control object's invincibility effect (blue), and a teal tint while the
// liquid renderer reports the camera inside water (the game view clears the report). Nothing
// unless the query's object is a shape.
void renderFilters(const CameraQuery& query);

// The cube of half extents size about centre as six closed line loops, one per face, each
// corner coloured by which side of the centre it lies on along x, y and z (red, green and
// blue for the positive sides); face culling is left off.
void drawWireCube(const Point3F& size, const Point3F& centre);
