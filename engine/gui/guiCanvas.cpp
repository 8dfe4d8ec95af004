// The canvas's registration and frame.
#include "gui/guiCanvas.h"

#include "platform/platformVideo.h"

IMPLEMENT_CONOBJECT(GuiCanvas);

GuiCanvas* Canvas = nullptr;

bool GuiCanvas::onAdd() {
    if (!SimObject::onAdd()) {
        return false;
    }
    Canvas = this;
    return true;
}

void GuiCanvas::onRemove() {
    if (Canvas == this) {
        Canvas = nullptr;
    }
    SimObject::onRemove();
}

void GuiCanvas::renderScreen(bool skip) {
    if (!skip) {
        Video::presentFrame();
    }
}
