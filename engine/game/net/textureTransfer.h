// The HTTP transfer behind a texture download: a native URLPostObject writing its reply into
// the download's local file, kept only for a whole reply with status 200. It reports to the
// texture downloader; a reply with any other status is an error carrying that status.
// CURLManager::init installs the factory.
#pragma once

#include "console/simObjectPtr.h"
#include "dgl/textureDownloader.h"
#include "game/net/urlPostObject.h"

class URLTextureTransfer : public TextureTransfer {
public:
    // Null when the transfer refuses the URL or a setting.
    static TextureTransfer* create(DownloadJob* job, const char* url, const char* localFile,
                                   U32 timeoutSeconds);
    // Detaches the transfer from the worker, then deletes it.
    ~URLTextureTransfer() override;

    bool start() override;
    bool restart() override;

private:
    explicit URLTextureTransfer(DownloadJob* job);

    static void noticeError(void* transfer, S32 code);
    static void noticeDone(void* transfer, S32 code);

    DownloadJob* mJob;
    // Cleared when the manager's shutdown deletes the object first.
    SimObjectPtr<URLPostObject> mObject;
};
