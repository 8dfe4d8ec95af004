// CURLPostFileUploader: its start checks, the form of each start, the completion check
// and the script methods.
#include "game/net/curlPostFileUploader.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/platformFile.h"

// Sends one file and any number of text parts as a multipart form. setUploadFile and setKeyValue
// only store what later starts use; start checks the names, reads the file's size, rebuilds the
// form and attaches it to the handle before CURLObject::start. stop then compares what was sent
// with that size, and since flush calls stop before onFinished, a short upload ends on the error
// path.
IMPLEMENT_CONOBJECT(CURLPostFileUploader);

CURLPostFileUploader::~CURLPostFileUploader() {
    // The form goes only once the transfer that reads it is detached.
    CURLObject::stop();
    mForm.release(getHandle());
}

bool CURLPostFileUploader::start() {
    // Checked first, since rebuilding the form would change what a running transfer reads.
    if (refuseWhileRunning("CURLPostFileUploader::start")) {
        return false;
    }
    if (mLocalFile.empty() || mFieldName.empty() || getURL()[0] == '\0') {
        Con::logWarningIn(Con::LogSystem::Communication,
                          "CURLPostFileUploader::start() - Object %s could not start.  Make "
                          "sure you have a local filename, foreign url",
                          displayName());
        return false;
    }
    File file;
    // Opened only to prove it readable and to get its size; the form receives the path, not this
    // handle.
    if (file.open(mLocalFile.c_str(), File::Read) != IoStatus::Ok) {
        Con::logWarningIn(Con::LogSystem::Communication,
                          "CURLPostFileUploader::start() - Object %s could not start.  "
                          "Couldn't open local file specified.",
                          displayName());
        return false;
    }
    mFileSize = file.getSize();
    file.close();
    return beginForm() && mForm.addFile(mFieldName.c_str(), mLocalFile.c_str(), mFileSize) &&
           startWithForm();
}

bool CURLPostFileUploader::beginForm() {
    if (!mForm.begin(getHandle())) {
        return false;
    }
    // Parts keep the order of the setKeyValue calls, and a name set twice is sent twice.
    for (const auto& keyValue : mKeyValues) {
        if (!mForm.addText(keyValue.first.c_str(), keyValue.second.c_str())) {
            return false;
        }
    }
    return true;
}

bool CURLPostFileUploader::startWithForm() {
    mForm.attach(getHandle());
    return CURLObject::start();
}

void CURLPostFileUploader::stop() {
    CURLObject::stop();
    // The check waits for the base stop; with a 1000-byte file, 400 bytes sent marks the transfer
    // failed.
    if (getHandle() && !uploadSentWhole(getHandle(), mFileSize)) {
        markFailed();
    }
}

bool CURLPostFileUploader::setUploadFile(const char* fieldName, const char* localFile) {
    if (refuseWhileRunning("CURLPostFileUploader::setUploadFile")) {
        return false;
    }
    // Null becomes an empty text, which start refuses.
    mFieldName = fieldName ? fieldName : "";
    mLocalFile = localFile ? localFile : "";
    return true;
}

bool CURLPostFileUploader::setKeyValue(const char* name, const char* value) {
    if (refuseWhileRunning("CURLPostFileUploader::setKeyValue")) {
        return false;
    }
    mKeyValues.emplace_back(name ? name : "", value ? value : "");
    return true;
}

ConsoleMethod(CURLPostFileUploader, setUploadFile, bool, 4, 4,
              "obj.setUploadFile(fieldName, localFile)") {
    return object->setUploadFile(argv[2], argv[3]);
}

ConsoleMethod(CURLPostFileUploader, setKeyValue, bool, 4, 4, "obj.setKeyValue(name, value)") {
    return object->setKeyValue(argv[2], argv[3]);
}
