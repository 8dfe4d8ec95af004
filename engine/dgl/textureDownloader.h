// TextureDownloader: fetches missing textures from the download host.
#pragma once

class TextureDownloader {
public:
    // The one downloader, made on first use.
    static TextureDownloader* instance();
    // The host whose packages folder textures come from.
    void setHost(const char* host);
};
