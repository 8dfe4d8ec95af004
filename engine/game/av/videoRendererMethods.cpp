// VideoRenderer's script methods and the media pipeline's global script functions.
#include "game/av/videoRenderer.h"

#include "console/consoleFunctions.h"
#include "game/av/avProducer.h"
#include "game/av/videoTexture.h"
#include "platform/platformString.h"

#include <cstdlib>

// Binds script calls to VideoRenderer objects and to the media pipeline. A method binding calls
// the object, reads or writes one of its fields directly, or goes through the object's current
// texture, which may be null. A direct field write runs no setter, so nothing else learns of the
// change at that moment. The argument counts include the function name and, for methods, the
// object too, which is why a method's own argument is argv[2]. initAVPlayer stands apart and only
// hands over to AVProducer::init.
ConsoleFunction(initAVPlayer, void, 1, 1, "initAVPlayer()") {
    AVProducer::init();
}

// A fixed answer, not a probe: it is true even before initAVPlayer has run.
ConsoleFunction(Using_FFMPEG, bool, 1, 1, "Using_FFMPEG()") {
    return true;
}

ConsoleFunction(Using_Theora, bool, 1, 1, "Using_Theora()") {
    return true;
}

ConsoleFunction(Using_DShow, bool, 1, 1, "Using_DShow()") {
    return false;
}

ConsoleMethod(VideoRenderer, serverLoad, void, 3, 3, "obj.serverLoad(shape)") {
    object->serverLoad(argv[2]);
}

ConsoleMethod(VideoRenderer, serverUnload, void, 3, 3, "obj.serverUnload(shape)") {
    object->serverUnload(argv[2]);
}

ConsoleMethod(VideoRenderer, load, void, 2, 2, "obj.load()") {
    object->load();
}

// The script name and the C++ name differ here: obj.unload() runs stop().
ConsoleMethod(VideoRenderer, unload, void, 2, 2, "obj.unload()") {
    object->stop();
}

ConsoleMethod(VideoRenderer, play, void, 2, 2, "obj.play()") {
    object->play();
}

// atof reads up to the first character that does not fit, so "12.5s" seeks to 12.5 and text
// without a leading number seeks to 0.
ConsoleMethod(VideoRenderer, seek, void, 3, 3, "obj.seek(seconds)") {
    object->seek(F32(std::atof(argv[2])));
}

// Returns the stored field; neither the texture nor a decoder is asked for the current position.
ConsoleMethod(VideoRenderer, getSeek, F32, 2, 2, "obj.getSeek()") {
    return object->mSeekPosition;
}

ConsoleMethod(VideoRenderer, setVisible, void, 3, 3, "obj.setVisible(bool)") {
    object->mVisible = stringToBool(argv[2]);
}

ConsoleMethod(VideoRenderer, getMediaFile, const char*, 2, 2, "obj.getMediaFile()") {
    return object->mMediaFileName;
}

ConsoleMethod(VideoRenderer, getTitle, const char*, 2, 2, "obj.getTitle()") {
    return object->mTitle;
}

ConsoleMethod(VideoRenderer, getArtist, const char*, 2, 2, "obj.getArtist()") {
    return object->mArtist;
}

ConsoleMethod(VideoRenderer, getAlbum, const char*, 2, 2, "obj.getAlbum()") {
    return object->mAlbum;
}

ConsoleMethod(VideoRenderer, getGroupName, const char*, 2, 2, "obj.getGroupName()") {
    return object->mGroupName;
}

ConsoleMethod(VideoRenderer, getAVPlayerName, const char*, 2, 2, "obj.getAVPlayerName()") {
    return object->mAVPlayerName;
}

ConsoleMethod(VideoRenderer, getDuration, S32, 2, 2, "obj.getDuration()") {
    return object->mDuration;
}

ConsoleMethod(VideoRenderer, getSync, bool, 2, 2, "obj.getSync()") {
    return object->mSync;
}

ConsoleMethod(VideoRenderer, getAutoStream, bool, 2, 2, "obj.getAutoStream()") {
    return object->mAutoStream;
}

ConsoleMethod(VideoRenderer, setMediaFile, void, 3, 3, "obj.setMediaFile(name)") {
    object->setMediaFile(argv[2]);
}

ConsoleMethod(VideoRenderer, setTitle, void, 3, 3, "obj.setTitle(text)") {
    object->setTitle(argv[2]);
}

ConsoleMethod(VideoRenderer, setArtist, void, 3, 3, "obj.setArtist(text)") {
    object->setArtist(argv[2]);
}

ConsoleMethod(VideoRenderer, setAlbum, void, 3, 3, "obj.setAlbum(text)") {
    object->setAlbum(argv[2]);
}

// atoi keeps whole milliseconds: "1500.9" is stored as 1500, and text without a number as 0.
ConsoleMethod(VideoRenderer, setSyncStartTime, void, 3, 3, "obj.setSyncStartTime(ms)") {
    object->mSyncStartTime = S32(std::atoi(argv[2]));
}

ConsoleMethod(VideoRenderer, getSyncStartTime, S32, 2, 2, "obj.getSyncStartTime()") {
    return object->mSyncStartTime;
}

ConsoleMethod(VideoRenderer, getEnabled, bool, 2, 2, "obj.getEnabled()") {
    return object->mEnabled;
}

ConsoleMethod(VideoRenderer, setEnabled, void, 3, 3, "obj.setEnabled(bool)") {
    object->mEnabled = stringToBool(argv[2]);
}

// Goes through the setter, unlike setEnabled and setAutoStream, which write their fields directly.
ConsoleMethod(VideoRenderer, setSync, void, 3, 3, "obj.setSync(bool)") {
    object->setSync(stringToBool(argv[2]));
}

ConsoleMethod(VideoRenderer, setAutoStream, void, 3, 3, "obj.setAutoStream(bool)") {
    object->mAutoStream = stringToBool(argv[2]);
}

ConsoleMethod(VideoRenderer, getPlayWithPlaylist, bool, 2, 2, "obj.getPlayWithPlaylist()") {
    return object->mPlayWithPlaylist;
}

ConsoleMethod(VideoRenderer, setPlayWithPlaylist, void, 3, 3, "obj.setPlayWithPlaylist(bool)") {
    object->mPlayWithPlaylist = stringToBool(argv[2]);
}

ConsoleMethod(VideoRenderer, isBrackenloftSite, bool, 2, 2, "obj.isBrackenloftSite()") {
    return object->isBrackenloftSite();
}

ConsoleMethod(VideoRenderer, setNextPlayIndex, void, 3, 3, "obj.setNextPlayIndex(index)") {
    VideoTexture* texture = object->texture();
    // Only a ghost, the client's copy of a networked object, passes the index on. On another
    // object, or before a texture exists, the call does nothing.
    if (object->isGhost() && texture) {
        // No range check happens here. The base VideoTexture ignores the index, so a subclass that
        // keeps a playlist has to judge it.
        texture->setNextPlayIndex(S32(std::atoi(argv[2])));
    }
}

ConsoleMethod(VideoRenderer, getPlayIndex, S32, 2, 2, "obj.getPlayIndex()") {
    VideoTexture* texture = object->texture();
    // 0 is ambiguous for script: it can mean no texture, a texture without a playlist, or the
    // index 0 itself.
    return texture ? texture->getPlayIndex() : 0;
}

ConsoleMethod(VideoRenderer, getPlaylistSize, S32, 2, 2, "obj.getPlaylistSize()") {
    VideoTexture* texture = object->texture();
    // Without a texture the answer is 0, the same as the base VideoTexture gives for media that
    // has no playlist.
    return texture ? texture->getPlaylistSize() : 0;
}

ConsoleMethod(VideoRenderer, getLoadingTextureName, const char*, 2, 2,
              "obj.getLoadingTextureName()") {
    return object->mLoadingTextureName;
}

ConsoleMethod(VideoRenderer, getInactiveTextureName, const char*, 2, 2,
              "obj.getInactiveTextureName()") {
    return object->mInactiveTextureName;
}
