// The libcurl callbacks of CURLObject's worker side (curlObjectTransfer.cpp), for the
// object's own files only.
#pragma once

#include "game/net/curlObject.h"

#include <curl/curl.h>

struct CURLObjectCallbacks {
    // Points the handle's callbacks at the object.
    static void install(CURL* handle, CURLObject* object);

    static size_t onWriteData(char* data, size_t size, size_t count, void* target);
    static size_t onWriteHeader(char* data, size_t size, size_t count, void* target);
    static int onTransferProgress(void* target, curl_off_t downloadTotal, curl_off_t downloaded,
                                  curl_off_t uploadTotal, curl_off_t uploaded);
    static int onDebug(CURL* handle, curl_infotype kind, char* data, size_t size, void* target);
    static int onRewind(void* target, curl_off_t offset, int origin);
};
