// DCRenderer: the downloaded picture takes the place of the previous one.
#include "game/av/dcRenderer.h"

#include "game/net/dcObject.h"
#include "platform/platformString.h"

IMPLEMENT_CO_NETOBJECT(DCRenderer);

void DCRenderer::deletePreviousFile() {
    if (DCObject* object = dynamic_cast<DCObject*>(dcObject())) {
        object->deletePreviousFile(mTextureFileName);
    }
}

void DCRenderer::onRemove() {
    deletePreviousFile();
    Parent::onRemove();
}

// The same file downloaded again is the new picture: it must not be deleted first.
void DCRenderer::onDownloadReady(const char* localFileName) {
    if (stringCompareNoCase(mTextureFileName, localFileName) != 0) {
        deletePreviousFile();
    }
    setTextureFile(localFileName);
}
