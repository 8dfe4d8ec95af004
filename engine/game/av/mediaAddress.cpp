// Judging media names before a decoder opens them.
#include "game/av/mediaAddress.h"

#include "core/resManager.h"
#include "game/av/playlistText.h"
#include "platform/platformFileSystem.h"

#include <cstring>

namespace {

const char* const WebPrefix = "http://";
const char* const FilePrefix = "file://";

bool hasControlCharacter(const char* text) {
    for (; *text; ++text) {
        const U8 c = U8(*text);
        if (c < 32 || c == 127) {
            return true;
        }
    }
    return false;
}

// The path from the working folder: a relative path as it is, an absolute one without the
// working folder's own path; null for an absolute path elsewhere.
const char* fromWorkingFolder(const char* path) {
    if (path[0] != '/') {
        return path;
    }
    const char* folder = getWorkingDirectory();
    const size_t length = std::strlen(folder);
    if (length == 0 || std::strncmp(path, folder, length) != 0 || path[length] != '/') {
        return nullptr;
    }
    return path + length + 1;
}

MediaAddress localFile(const char* path) {
    const char* relative = fromWorkingFolder(path);
    if (!relative || !ResManager::isWritablePath(relative)) {
        return {MediaSource::Outside, std::string()};
    }
    return {MediaSource::Local, std::string("file:") + path};
}

} // namespace

MediaAddress checkMediaAddress(const char* name) {
    if (!name || !name[0] || hasControlCharacter(name)) {
        return {name && std::strstr(name, "://") ? MediaSource::OtherScheme : MediaSource::Outside,
                std::string()};
    }
    if (beginsWith(name, WebPrefix)) {
        return {MediaSource::Web, name};
    }
    if (beginsWith(name, FilePrefix)) {
        return localFile(name + std::strlen(FilePrefix));
    }
    if (std::strstr(name, "://")) {
        return {MediaSource::OtherScheme, std::string()};
    }
    return localFile(name);
}
