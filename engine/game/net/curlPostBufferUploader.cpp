// CURLPostBufferUploader: the start of an upload from memory.
#include "game/net/curlPostBufferUploader.h"

#include "core/log.h"

// Checks names, URL and bytes, then builds the form through the inherited beginForm and starts it
// with startWithForm.
IMPLEMENT_CONOBJECT(CURLPostBufferUploader);

bool CURLPostBufferUploader::start() {
    if (refuseWhileRunning("CURLPostBufferUploader::start")) {
        return false;
    }
    if (mLocalFile.empty() || mFieldName.empty() || getURL()[0] == '\0' || mBuffer.empty()) {
        Con::logWarningIn(Con::LogSystem::Communication,
                          "CURLPostBufferUploader::start() - Object %s could not start.  Make "
                          "sure you have a local filename, foreign url",
                          displayName());
        return false;
    }
    // The inherited stop compares the bytes sent with this size.
    mFileSize = U32(mBuffer.size());
    // The first step to fail ends the chain, so a partly built form is never sent.
    return beginForm() &&
           mForm.addBuffer(mFieldName.c_str(), mLocalFile.c_str(), mBuffer.data(), mFileSize) &&
           startWithForm();
}
