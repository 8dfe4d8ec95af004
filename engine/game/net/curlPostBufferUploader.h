// CURLPostBufferUploader: a file uploader whose file part comes from memory, announced
// under the local file name. Nothing gives it a buffer, so its start always refuses.
#pragma once

#include "game/net/curlPostFileUploader.h"

#include <vector>

class CURLPostBufferUploader : public CURLPostFileUploader {
public:
    DECLARE_CONOBJECT(CURLPostBufferUploader, CURLPostFileUploader);

    bool start() override;

private:
    std::vector<U8> mBuffer; // its length is the upload's size
};
