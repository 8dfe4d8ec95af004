// The canvas's frame: the layers follow the window's size, the awake tree's pre-render pass,
// then every visible layer drawn inside the update region, presented and counted.
#include "gui/guiCanvas.h"

#include "console/consoleCall.h"
#include "dgl/draw2D.h"
#include "dgl/renderPassClock.h"
#include "platform/gameInterface.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"

void GuiCanvas::renderScreen(bool preRenderOnly) {
    RenderPassClock::Scope guiPass(RenderPassClock::Gui);
    glDrawBuffer(mRenderFront ? GL_FRONT : GL_BACK);
    const Resolution window = Video::getResolution();
    if (window.width == 0 || window.height == 0) {
        return;
    }
    const RectI screen(0, 0, S32(window.width), S32(window.height));
    mBounds = screen;
    Vector<SimObjectPtr<SimObject>> layers;
    snapshotMembers(layers);
    for (SimObjectPtr<SimObject>& member : layers) {
        auto* layer = static_cast<GuiControl*>(member.getObject());
        if (layer && !(layer->getBounds() == screen)) {
            layer->resize(screen.point, screen.extent);
            Con::executeObjectMethod(layer, 1, "onCanvasResize");
            resetUpdateRegions();
        }
    }
    preRender();
    if (preRenderOnly) {
        return;
    }
    resetUpdateRegions();
    if (GameInterface::get()->isStereo()) {
        glFinish();
    }
    RectI region = getUpdateRegion();
    mUpdateTrackers[0] = mUpdateTrackers[1];
    mUpdateTrackers[1] = mUpdateTrackers[2];
    mUpdateTrackers[2] = RectI();
    if (region.clipTo(screen)) {
        layers.clear();
        snapshotMembers(layers);
        for (SimObjectPtr<SimObject>& member : layers) {
            auto* layer = static_cast<GuiControl*>(member.getObject());
            if (layer && layer->isVisible()) {
                Draw2D::setViewArea(region);
                glDisable(GL_CULL_FACE);
                layer->render(layer->getPosition(), region);
            }
        }
        Draw2D::setViewArea(region);
    }
    if (!mRenderFront && !mSwapSuppressed) {
        RenderPassClock::Scope presentPass(RenderPassClock::Present);
        // A renderer that draws on threads of its own starts on the frame now, while the
        // next one is prepared; presenting to a surface without a screen would not start it.
        glFlush();
        Video::presentFrame();
    }
    ++smFrameCount;
    RenderPassClock::endFrame();
}

void GuiCanvas::repaint() {
    resetUpdateRegions();
    if (isRenderEnabled()) {
        renderScreen(false);
    }
}
