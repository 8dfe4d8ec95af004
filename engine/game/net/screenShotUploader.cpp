// ScreenShotUploader: the capture handed to the post object and its script methods.
#include "game/net/screenShotUploader.h"

#include "console/consoleFunctions.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <vector>

// Posts a screen capture from memory as a file field of a web form. The transfer itself belongs to
// a separate URLPostObject, which onAdd registers and onRemove deletes. setUploadFile has to come
// before shoot, because it sets the file name given to the capture and the field name the bytes
// are posted under. The post object can disappear first, so the script methods test getPost before
// using it.
IMPLEMENT_CONOBJECT(ScreenShotUploader);

ScreenShotUploader::ScreenShotUploader() : mPost(new URLPostObject), mUploadField(gInternedEmpty) {}

ScreenShotUploader::~ScreenShotUploader() {
    URLPostObject* post = mPost.getObject();
    // A post that was never registered has no other owner to delete it; a registered one is left
    // to onRemove.
    if (post && !post->isProperlyAdded()) {
        delete post;
    }
}

// The post object is registered with the uploader, as the transfer layer drives only
// registered objects, and removed with it.
bool ScreenShotUploader::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // When the post cannot be registered, the uploader's own registration fails with it.
    return mPost->addToSim();
}

void ScreenShotUploader::onRemove() {
    if (URLPostObject* post = mPost.getObject()) {
        post->deleteSelf();
    }
    Parent::onRemove();
}

bool ScreenShotUploader::setUploadFile(const char* field, const char* file) {
    // Interned, so the name stays valid after the script's argument text is gone.
    mUploadField = internString(field);
    setFileName(file);
    mPost->setPostFile(field, file);
    return true;
}

bool ScreenShotUploader::shoot(const RectI* rect) {
    std::vector<U8> bytes;
    URLPostObject* post = mPost.getObject();
    // A missing post is noticed before the capture is made, and a failed capture starts no
    // transfer.
    if (!post || !captureScreen(getFileName(), rect, &bytes)) {
        return false;
    }
    post->setPostFileData(mUploadField, bytes.data(), U32(bytes.size()));
    return post->start();
}

// ---- Script ---------------------------------------------------------------------------------

ConsoleMethod(ScreenShotUploader, setURL, bool, 3, 3, "(url)") {
    return object->getPost() && object->getPost()->setURL(argv[2], false);
}

ConsoleMethod(ScreenShotUploader, setUploadFile, bool, 4, 4, "(field, file)") {
    return object->getPost() && object->setUploadFile(argv[2], argv[3]);
}

ConsoleMethod(ScreenShotUploader, setKeyValue, bool, 4, 4, "(key, value)") {
    if (!object->getPost()) {
        return false;
    }
    object->getPost()->setURLParam(argv[2], argv[3]);
    // True says only that a post object was there to take the parameter.
    return true;
}

ConsoleMethod(ScreenShotUploader, setProgress, bool, 3, 3, "(on)") {
    return object->getPost() && object->getPost()->setProgress(stringToBool(argv[2]));
}
