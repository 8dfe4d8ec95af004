// RenderPassClock: the time each pass of a frame takes. A frame runs from the canvas's first
// drawing to the frame presented; the pass in progress (the GUI, the scene's traversal and
// sorting, an object's kind of drawing, the presentation) is charged at every change of
// pass, so nested passes are charged their own time only. The last complete frame's times
// are what the performance probes sample.
#pragma once

#include "platform/types.h"

namespace RenderPassClock {

enum Pass : U32 { Gui, Scene, Terrain, Interiors, Shapes, Avatars, Sky, Water, Present, PassCount };

// Makes a pass the one in progress until the scope ends, then the one before it again.
class Scope {
public:
    explicit Scope(Pass pass);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    U32 mPrevious;
};

// Charges the pass in progress and makes the frame's times the last frame's; between
// frames no pass is in progress.
void endFrame();
// Milliseconds of a pass in the last complete frame; the whole frame for PassCount.
F32 lastFrameMs(U32 pass);
// When set, every change of pass waits for the driver to finish drawing, so that a pass's
// time includes the drawing it asked for (a renderer that draws later, on threads of its
// own, would otherwise charge it to whichever pass waits next). Slows the frame.
extern bool finishPasses;

} // namespace RenderPassClock
