// ScreenShotUploader: a ScreenShot that posts its capture, encoded by its file name's type,
// as the file part of a web form through its own URLPostObject.
#pragma once

#include "console/simObjectPtr.h"
#include "game/net/urlPostObject.h"
#include "gui/screenShot.h"

class ScreenShotUploader : public ScreenShot {
public:
    DECLARE_CONOBJECT(ScreenShotUploader, ScreenShot);

    ScreenShotUploader();
    ~ScreenShotUploader() override;

    bool onAdd() override;
    void onRemove() override;
    // Captures into memory and starts the post with the bytes as the upload field.
    bool shoot(const RectI* rect) override;

    // Remembers both names and registers the file part with the post object.
    bool setUploadFile(const char* field, const char* file);
    URLPostObject* getPost() const { return mPost.getObject(); }

private:
    // Weak: the transfer layer deletes the transfers left at its shutdown.
    SimObjectPtr<URLPostObject> mPost;
    StringTableEntry mUploadField;
};
