// CURLPostFileUploader: an HTTP POST of a multipart form holding the key/value parts set
// by script and one local file, which must arrive whole for the upload to count as good.
#pragma once

#include "game/net/curlObject.h"
#include "game/net/multipartForm.h"

#include <string>
#include <utility>
#include <vector>

class CURLPostFileUploader : public CURLObject {
public:
    DECLARE_CONOBJECT(CURLPostFileUploader, CURLObject);

    ~CURLPostFileUploader() override;

    // Builds the form anew (the key/value parts, then the file part) and starts; false
    // with a warning without a local file, a field name or a URL, or when the file
    // cannot be opened.
    bool start() override;
    // Stops, then marks the transfer failed unless libcurl sent at least the upload's size.
    void stop() override;

    bool setUploadFile(const char* fieldName, const char* localFile);
    // A plain part of every later form; refused while running.
    bool setKeyValue(const char* name, const char* value);

protected:
    // Begins the form with the key/value parts; false when libcurl cannot build it.
    bool beginForm();
    // Attaches the form built and starts the transfer.
    bool startWithForm();

    std::string mFieldName;
    std::string mLocalFile;
    U32 mFileSize = 0; // bytes; the upload is good once this many are sent
    MultipartForm mForm;

private:
    std::vector<std::pair<std::string, std::string>> mKeyValues;
};
