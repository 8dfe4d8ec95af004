// The HTTP transfer behind a CURLStream: a native CURLObject whose body bytes go straight
// into the stream on the worker, whose status line the stream checks, and whose failure
// and end it reports. CURLManager::init installs the factory.
#pragma once

#include "console/simObjectPtr.h"
#include "core/curlStream.h"
#include "game/net/curlObject.h"

class CURLStreamDownload : public CURLStreamTransfer {
public:
    // Null when the transfer refuses the URL or a setting.
    static CURLStreamTransfer* create(CURLStream* stream, const char* url);
    // Detaches the transfer from the worker, then deletes it.
    ~CURLStreamDownload() override;

    bool start() override;
    bool hasFailed() const override;
    void markFailed() override;

private:
    explicit CURLStreamDownload(CURLStream* stream);

    static size_t writeBytes(void* download, const char* data, size_t size);
    static void checkHeaders(void* download, const char* text, U32 size);
    static void noticeError(void* download, S32 code);
    static void noticeDone(void* download, S32 code);

    CURLStream* mStream;
    // Cleared when the manager's shutdown deletes the transfer first.
    SimObjectPtr<CURLObject> mObject;
};
