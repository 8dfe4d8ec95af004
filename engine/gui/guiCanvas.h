// GuiCanvas: the root control that draws the interface, registered as "Canvas" by
// "createCanvas"; here the frame the main loop asks it to draw.
#pragma once

#include "console/simObject.h"

class GuiCanvas : public SimObject {
public:
    DECLARE_CONOBJECT(GuiCanvas, SimObject);

    bool onAdd() override;
    void onRemove() override;
    // Draws one frame and presents it; with skip set the frame is counted but not drawn.
    virtual void renderScreen(bool skip);
};

// The canvas "createCanvas" made; null while there is none.
extern GuiCanvas* Canvas;
