// ImageFrameBase: its fields, the address and target in the ghost update, the client's
// callback and the portrait texture.
#include "game/imageFrameBase.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "ts/tsShapeInstance.h"

// Carries an image tag and a surface name from the server to its ghosts and swaps that surface's
// texture on a client. On the server the setters mark ImageMask, and packUpdate then sends both
// strings together. On a ghost unpackUpdate stores them through the same setters and raises
// PendingImageTag, which cleanDirtyUnpackMasks later turns into one script callback. The texture
// itself changes only through setPortraitTexture, which works on the ghost's shape instance.
IMPLEMENT_CO_NETOBJECT(ImageFrameBase);

ImageFrameBase::ImageFrameBase() {
    addTypeMask(UsableObjectType);
    setSpaceUsable(true);
}

void ImageFrameBase::registerFields() {
    Parent::registerFields();
    beginFieldGroup("ImageFrameBase");
    declareAccessorField("ImageTag", TypeString, Offset(mImageTag, ImageFrameBase),
                         setImageTagField, nullptr,
                         "The URL to the current image dispalyed by the picture frame");
    declareAccessorField("ReplacementTarget", TypeString,
                         Offset(mReplacementTarget, ImageFrameBase), setReplacementTargetField,
                         nullptr,
                         "The name of the target surface to have its texture replaced with the "
                         "downloaded image");
    endFieldGroup("ImageFrameBase");
}

bool ImageFrameBase::setImageTagField(ConsoleObject* object, const char* data) {
    // Assigning the field forces the change, so even an equal tag is marked for sending again.
    static_cast<ImageFrameBase*>(object)->setImageTag(internString(data, true), true);
    return false;
}

bool ImageFrameBase::setReplacementTargetField(ConsoleObject* object, const char* data) {
    static_cast<ImageFrameBase*>(object)->setReplacementTarget(internString(data));
    return false;
}

bool ImageFrameBase::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (isServerObject()) {
        const Con::IdText id(this);
        Con::executeObjectMethod(this, 2, "onAdd", id.text);
    }
    return true;
}

void ImageFrameBase::setImageTag(StringTableEntry tag, bool force) {
    // The comparison is between pointers, which works because callers pass interned strings; a tag
    // from any other buffer would look changed and could dangle once stored.
    if (!force && tag == mImageTag) {
        return;
    }
    mImageTag = tag;
    if (isServerObject()) {
        markDirty(ImageMask);
    }
}

void ImageFrameBase::setReplacementTarget(StringTableEntry name) {
    if (name == mReplacementTarget) {
        return;
    }
    if (isServerObject()) {
        markDirty(ImageMask);
    }
    mReplacementTarget = name;
}

void ImageFrameBase::setPortraitTexture(const char* file) {
    TSShapeInstance* instance = shapeInstance();
    if (isServerObject() || !instance) {
        return;
    }
    // A null and an empty file name are treated alike: both take the branch that names the target
    // as its own replacement.
    if (file && file[0]) {
        instance->updateMaterialsList(mReplacementTarget, "", file, true);
    } else {
        instance->updateMaterialsList(mReplacementTarget, mReplacementTarget, nullptr, false);
    }
}

U32 ImageFrameBase::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // Both strings share one mask bit, so a change to either sends both; otherwise the update
    // costs a single false flag here.
    if (stream->writeBool((mask & ImageMask) != 0)) {
        stream->writeSizedString(mImageTag);
        stream->writeSizedString(mReplacementTarget);
    }
    return retry;
}

void ImageFrameBase::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // The order of these tests matters: after a failed parent read the stream position means
    // nothing, so the flag must not be read.
    if (stream->hasError() || NetConnection::getPacketError()[0] || !stream->readBool()) {
        return;
    }
    char tag[BitStream::StringHistorySize];
    char target[BitStream::StringHistorySize];
    stream->readSizedString(tag);
    stream->readSizedString(target);
    // Nothing is stored until both strings have been read whole, so tag and target change together
    // or not at all.
    if (stream->hasError()) {
        NetConnection::setPacketError("ImageFrameBase::unpackUpdate: short update");
        return;
    }
    setImageTag(internString(tag, true), false);
    setReplacementTarget(internString(target));
    // The bit is raised even when the tag equals the stored one. That is how a forced resend from
    // the server reaches the client's scripts, though setImageTag itself then returns early; a
    // change of target alone triggers the callback too.
    mPendingBits |= PendingImageTag;
}

void ImageFrameBase::cleanDirtyUnpackMasks() {
    Parent::cleanDirtyUnpackMasks();
    if (!(pendingBits() & PendingImageTag)) {
        return;
    }
    // The bit is cleared before the script runs, so one raised again during the callback is kept
    // for the next pass.
    clearPendingBits(PendingImageTag);
    Con::executeObjectMethod(this, 2, "onImageTagChanged", mImageTag);
}

ConsoleMethod(ImageFrameBase, setImageTag, void, 3, 4, "(tag, [force])") {
    // The script's first argument is argv[2]. Leaving out the second makes argc 3 and forces the
    // change; only an explicit false value skips an unchanged tag.
    object->setImageTag(internString(argv[2], true), argc < 4 || stringToBool(argv[3]));
}

ConsoleMethod(ImageFrameBase, getImageTag, const char*, 2, 2, "()") {
    return object->imageTag();
}

ConsoleMethod(ImageFrameBase, setPortraitTexture, void, 3, 3, "(file)") {
    object->setPortraitTexture(argv[2]);
}
