// GuiCanvas: the root control that draws the interface; here the frame the main loop asks
// it to draw.
#pragma once

class GuiCanvas {
public:
    virtual ~GuiCanvas() = default;
    // Draws one frame; with skip set the frame is counted but not drawn in full.
    virtual void renderScreen(bool skip);
};

// The canvas "createCanvas" made, registered as "Canvas"; null while there is none.
extern GuiCanvas* Canvas;
