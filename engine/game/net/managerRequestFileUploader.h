// ManagerRequestFileUploader: a manager request sent as a multipart form: its post fields
// as plain parts, then every file added, each read while it is sent. The upload counts
// as good only when the bytes sent reach the size of the file added last.
#pragma once

#include "game/net/managerRequest.h"
#include "game/net/multipartForm.h"

#include <string>
#include <vector>

class ManagerRequestFileUploader : public ManagerRequest {
public:
    DECLARE_CONOBJECT(ManagerRequestFileUploader, ManagerRequest);

    ~ManagerRequestFileUploader() override;

    // Stops, then marks the transfer failed unless libcurl sent the last file's size.
    void stop() override;

    // Adds a file part to every later form; false with a warning without a field name or
    // a file, or when the file cannot be opened.
    bool putUploadFile(const char* fieldName, const char* localFile);

protected:
    bool applyRequestBody() override;

private:
    struct UploadFile {
        std::string fieldName;
        std::string path;
        U32 sizeBytes;
    };

    std::vector<UploadFile> mFiles;
    U32 mFileSize = 0; // of the file added last
    MultipartForm mForm;
};
