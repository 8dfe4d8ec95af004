// VideoRenderer: registration, the player's settings on the network, the texture it shows
// and the three screens with a texture kind of their own.
#include "game/av/videoRenderer.h"

#include "game/av/ffmpegTexture.h"
#include "game/av/ytVideoInfo.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/bitStream.h"
#include "game/av/videoTexture.h"
#include "game/shapeBase.h"
#include "sim/objectTypes.h"

#include <cstring>
#include <string>

// Keeps a media screen's settings the same on server and clients and chooses what the screen
// shows, a video frame or a static picture. Setters on the server mark mask bits, packUpdate turns
// the bits into either a full update or single changes, and unpackUpdate reads them back on the
// client. Writer and reader share no description of the format, so their order of strings and
// flags must be changed together. Names are kept as interned strings, which are passed and stored
// as plain pointers.
IMPLEMENT_CO_NETOBJECT(VideoRenderer);
IMPLEMENT_CO_NETOBJECT(FFMPEGRenderer);
IMPLEMENT_CO_NETOBJECT(TheoraRenderer);
IMPLEMENT_CO_NETOBJECT(SlaveRenderer);

namespace {

// The maker's two sites and its partner music site, until the setting says otherwise.
constexpr const char* DefaultFirstPartySites = "brackenloft.com brackenloft.net "
                                               "brackenloftmusic.com";

// The buffer is local, so the text is interned before its pointer leaves the function. It starts
// zeroed, so a read that stores nothing yields an empty string.
void readString(BitStream* stream, StringTableEntry& out) {
    char text[Stream::SizedStringBufferSize] = {};
    stream->readSizedString(text);
    out = internString(text, true);
}

} // namespace

StringTableEntry VideoRenderer::smFirstPartySites = nullptr;

VideoRenderer::VideoRenderer() : AVPlayer(this) {}

VideoRenderer::~VideoRenderer() = default;

void VideoRenderer::registerFields() {
    Parent::registerFields();
    // Offsets are counted from VideoRenderer even for members such as mMediaFileName that come
    // from the AVPlayer base, because the console starts from the whole object.
    auto field = [](const char* name, S32 type, U32 offset) {
        declareScalarField(name, type, offset);
    };
    beginFieldGroup("VideoRenderer");
    field("mediaFileName", TypeCaseString, Offset(mMediaFileName, VideoRenderer));
    field("title", TypeCaseString, Offset(mTitle, VideoRenderer));
    field("artist", TypeCaseString, Offset(mArtist, VideoRenderer));
    field("album", TypeCaseString, Offset(mAlbum, VideoRenderer));
    field("loop", TypeBool, Offset(mLoop, VideoRenderer));
    field("visible", TypeBool, Offset(mVisible, VideoRenderer));
    field("sync", TypeBool, Offset(mSync, VideoRenderer));
    field("enabled", TypeBool, Offset(mEnabled, VideoRenderer));
    field("hideOnDisabled", TypeBool, Offset(mHideOnDisabled, VideoRenderer));
    field("playWithPlaylist", TypeBool, Offset(mPlayWithPlaylist, VideoRenderer));
    field("loadingTextureName", TypeCaseString, Offset(mLoadingTextureName, VideoRenderer));
    field("inactiveTextureName", TypeCaseString, Offset(mInactiveTextureName, VideoRenderer));
    field("autoStream", TypeBool, Offset(mAutoStream, VideoRenderer));
    endFieldGroup("VideoRenderer");
}

void VideoRenderer::registerGlobals() {
    Parent::registerGlobals();
    // The default fills only a null pointer, so a value already there survives. This matters
    // because registerGlobals of FFMPEGRenderer runs this function again through its Parent call.
    if (!smFirstPartySites) {
        smFirstPartySites = internString(DefaultFirstPartySites, true);
    }
    Con::bindNativeVariable("$pref::Media::firstPartySites", TypeCaseString, &smFirstPartySites);
}

bool VideoRenderer::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    attach();
    return true;
}

void VideoRenderer::onRemove() {
    // Undoes onAdd in reverse order, so the player part is detached while the base object is still
    // registered.
    detach();
    Parent::onRemove();
}

void VideoRenderer::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    if (isDrawn()) {
        Parent::renderImage(pass, image);
    }
}

U32 VideoRenderer::getTextureHandle() {
    VideoTexture* video = texture();
    // No texture, sound alone or a frame not ready yet all fall through to the static picture.
    if (video && !video->audioOnly.load() && video->ready.load()) {
        return video->currentTextureName();
    }
    if (mTextureHandle.isNull()) {
        return 0;
    }
    // copyTextureScale may have left the extent of a video here. With 0.625 still in mTexExtentU,
    // for example, only five eighths of the picture's width would show.
    mTexExtentU = 1.0f;
    mTexExtentV = 1.0f;
    return Parent::getTextureHandle();
}

void VideoRenderer::copyTextureScale() {
    if (VideoTexture* video = texture()) {
        video->textureExtent(mTexExtentU, mTexExtentV);
    }
}

void VideoRenderer::setMediaFile(const char* name) {
    if (isGhost()) {
        setMediaFileName(name);
        return;
    }
    // An unchanged name sends nothing. The comparison respects case, so a.ogv and A.ogv count as
    // different, and the name must not be null.
    if (std::strcmp(name, mMediaFileName) == 0) {
        return;
    }
    setMediaFileName(name);
    markDirty(MediaFileMask);
}

void VideoRenderer::setSync(bool on) {
    mSync = on;
    // unpackUpdate also calls this on the client, where the value is only stored and nothing is
    // marked for sending.
    if (isServerObject()) {
        markDirty(SyncMask);
    }
}

void VideoRenderer::serverLoad(const char* shapeName) {
    // The shape is looked up only to check that it exists and is a ShapeBase; the mark does not
    // record which shape it was.
    if (isServerObject() && dynamic_cast<ShapeBase*>(Sim::lookupObject(shapeName))) {
        markDirty(ServerLoadMask);
    }
}

void VideoRenderer::serverUnload(const char* shapeName) {
    if (isServerObject() && dynamic_cast<ShapeBase*>(Sim::lookupObject(shapeName))) {
        markDirty(ServerUnloadMask);
    }
}

bool VideoRenderer::isBrackenloftSite() const {
    const std::string sites = smFirstPartySites ? smFirstPartySites : "";
    const std::string media = mMediaFileName;
    size_t start = sites.find_first_not_of(' ');
    while (start != std::string::npos) {
        const size_t end = sites.find(' ', start);
        // For the last site end is npos, and the count is then so large that substr stops at the
        // end of the text. With "a.com b.com" the first pass takes positions 0 to 5 and the second
        // starts at 6 and runs to the end. An empty or blank list never enters the loop.
        const std::string site = sites.substr(start, end - start);
        if (media.find(site) != std::string::npos) {
            return true;
        }
        start = end == std::string::npos ? end : sites.find_first_not_of(' ', end);
    }
    return false;
}

// Bits 16 and 32 make an update go out, but nothing of it carries them.
U32 VideoRenderer::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // writeBool returns the bit it wrote, so each condition also tells the reader whether a part
    // follows. A full update already holds the sync flag and media name, so their own bits are
    // skipped. A mask of only 0x10 writes three false bits here.
    if (stream->writeBool((mask & FullUpdateMask) != 0)) {
        writeFullUpdate(stream);
        return retry;
    }
    if (stream->writeBool((mask & SyncMask) != 0)) {
        stream->writeBool(mSync);
    }
    if (stream->writeBool((mask & MediaFileMask) != 0)) {
        stream->writeSizedString(mMediaFileName);
    }
    return retry;
}

void VideoRenderer::writeFullUpdate(BitStream* stream) {
    // These loops fix the order on the wire: four strings, six flags, four more strings and a last
    // flag. readFullUpdate picks its values by the same positions, so a new setting has to go into
    // both at the same place.
    for (StringTableEntry text : {mMediaFileName, mTitle, mArtist, mAlbum}) {
        stream->writeSizedString(text);
    }
    for (bool flag : {mLoop, mVisible, mEnabled, mHideOnDisabled, mPlayWithPlaylist, mSync}) {
        stream->writeBool(flag);
    }
    stream->writeSizedString(getObjectName() ? getObjectName() : "");
    SimGroup* group = getGroup();
    // The group name is refreshed just before it is written, because the object may have changed
    // groups since the last update. No group, or one without a name, sends an empty string.
    setGroupName(group && group->getObjectName() ? group->getObjectName() : "");
    for (StringTableEntry text : {mGroupName, mLoadingTextureName, mInactiveTextureName}) {
        stream->writeSizedString(text);
    }
    stream->writeBool(mAutoStream);
}

// Reading plays nothing: the client's script decides when to load.
void VideoRenderer::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError()) {
        return;
    }
    if (stream->readBool()) {
        readFullUpdate(stream);
        return;
    }
    const bool hasSync = stream->readBool();
    // The value bit exists only when the bit before it is true; reading it regardless would shift
    // everything after it.
    const bool sync = hasSync && stream->readBool();
    const bool hasMedia = stream->readBool();
    StringTableEntry media = mMediaFileName;
    if (hasMedia) {
        readString(stream, media);
    }
    // All values are still in locals here, so an update that broke off is dropped without changing
    // the sync flag or media name.
    if (stream->hasError()) {
        return;
    }
    if (hasSync) {
        setSync(sync);
    }
    if (hasMedia) {
        setMediaFile(media);
    }
}

void VideoRenderer::readFullUpdate(BitStream* stream) {
    StringTableEntry texts[4];
    for (StringTableEntry& text : texts) {
        readString(stream, text);
    }
    // Same order as the writer's list: loop, visible, enabled, hide on disabled, play with
    // playlist, sync.
    bool flags[6];
    for (bool& flag : flags) {
        flag = stream->readBool();
    }
    StringTableEntry names[4]; // the object's name, group, loading and inactive textures
    for (StringTableEntry& name : names) {
        readString(stream, name);
    }
    const bool autoStream = stream->readBool();
    if (stream->hasError()) {
        return;
    }
    // The members are set directly, not through setMediaFile or setSync, so nothing is compared or
    // marked. Copying the pointers is enough because readString interned the texts.
    mMediaFileName = texts[0];
    mTitle = texts[1];
    mArtist = texts[2];
    mAlbum = texts[3];
    mLoop = flags[0];
    mVisible = flags[1];
    mEnabled = flags[2];
    mHideOnDisabled = flags[3];
    mPlayWithPlaylist = flags[4];
    mSync = flags[5];
    mAVPlayerName = names[0];
    mGroupName = names[1];
    mLoadingTextureName = names[2];
    mInactiveTextureName = names[3];
    mAutoStream = autoStream;
}

FFMPEGRenderer::FFMPEGRenderer() {
    addTypeMask(UsableObjectType);
}

void FFMPEGRenderer::registerGlobals() {
    Parent::registerGlobals();
    // As with the site list, the default is set only when there is no value yet, and before the
    // variable is bound to it.
    if (!FFMPEGTexture::smVideoSiteBase) {
        FFMPEGTexture::smVideoSiteBase = internString("http://www.youtube.com", true);
    }
    Con::bindNativeVariable("$pref::Media::videoSiteBase", TypeCaseString,
                            &FFMPEGTexture::smVideoSiteBase);
    YTVideoInfo::registerGlobals();
}
