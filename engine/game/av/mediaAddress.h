// Which media names a screen may open, and the name its decoder then opens. Media names
// come from servers, playlists and video-site replies, so each is judged from its first
// character: a scheme named further on ("tcp://host/?http://") counts for nothing, and
// FFmpeg's own prefixes ("concat:", "subfile,", "pipe:", "data:") make no path.
#pragma once

#include <string>

enum class MediaSource {
    Web,         // an "http://" address
    Local,       // a file inside the resource folders
    OtherScheme, // any other name with "://": refused
    Outside,     // any other name (a path outside the resource folders, or none): refused
};

struct MediaAddress {
    MediaSource source = MediaSource::Outside;
    // What the decoder opens: the address itself, or "file:" and the local path.
    std::string openName;
};

// An "http://" address is Web. "file://" and a path, or a name without "://", is Local
// when the path lies inside the resource folders: a relative path that the download paths'
// check (ResManager::isWritablePath) accepts, or such a path written from the working
// folder absolutely. Names holding control characters are refused.
MediaAddress checkMediaAddress(const char* name);
