// DCRenderer: a screen showing the picture its dynamic-content job downloaded. A finished
// download replaces the picture (the previous download is deleted when the object's
// setting asks for it); removal deletes the current one likewise.
#pragma once

#include "game/av/quadRenderer.h"

class DCRenderer : public QuadRenderer {
public:
    DECLARE_CONOBJECT(DCRenderer, QuadRenderer);

    void onRemove() override;
    void onDownloadReady(const char* localFileName) override;

private:
    void deletePreviousFile();
};
