// The game's per-frame services to the client's 3-D views: the camera query and the screen
// filters drawn over the rendered world.
#pragma once

#include "platform/types.h"

struct CameraQuery;

// The control camera, its blend advanced by one 32 ms step; near 0.1, far the client
// scene's visible distance (1000 without a client scene). False without a server
// connection or a view.
bool processCameraQuery(CameraQuery* query);

// Full-screen tints over the world, in order: damage flash (red, at most 0.76), white-out,
// blackout, the control object's invincibility effect (blue). Nothing unless the query's
// object is a shape.
void renderFilters(const CameraQuery& query);
