// The texture downloader's start-up call.
#include "dgl/textureDownloader.h"

#include "core/log.h"

TextureDownloader* TextureDownloader::instance() {
    static TextureDownloader downloader;
    return &downloader;
}

void TextureDownloader::setHost(const char* host) {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureDownloader::setHost");
}
