// MultipartForm: the multipart body of an upload, built afresh at each start of its
// transfer from plain parts, parts read from a local file while they are sent, and parts
// taken from memory.
#pragma once

#include "platform/types.h"

typedef void CURL;
struct curl_mime;

class MultipartForm {
public:
    MultipartForm() = default;
    ~MultipartForm();
    MultipartForm(const MultipartForm&) = delete;
    MultipartForm& operator=(const MultipartForm&) = delete;

    // Starts an empty form for the handle; the form attached before stays on the handle
    // until attach. False when libcurl cannot make one.
    bool begin(CURL* handle);
    bool addText(const char* name, const char* value);
    // Each "name=value" pair of URL-encoded fields as a plain part, names and values
    // decoded.
    bool addEncodedFields(CURL* handle, const char* fields);
    // A part read from the file through the engine's file layer while libcurl sends it,
    // announced with the file's own name and sizeBytes.
    bool addFile(const char* name, const char* path, U32 sizeBytes);
    bool addBuffer(const char* name, const char* fileName, const U8* data, U32 sizeBytes);
    // Makes the form begun last the handle's request body and frees the one before.
    void attach(CURL* handle);
    // Takes the form off the handle, which must not be running, and frees it.
    void release(CURL* handle);

private:
    curl_mime* mBuilding = nullptr;
    curl_mime* mAttached = nullptr;
};

// The check of an upload that ended: true only when sizeBytes and the byte count libcurl
// reports as sent are both above 0 and the count reaches sizeBytes.
bool uploadSentWhole(CURL* handle, U32 sizeBytes);
