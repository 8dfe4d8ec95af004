// ManagerRequestFileUploader: the files of the form, the form of each start, the
// completion check and the script method.
#include "game/net/managerRequestFileUploader.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/platformFile.h"

// Sends local files together with the post fields as one multipart form. putUploadFile checks a
// file and adds it to mFiles, applyRequestBody builds a new form from that whole list, and stop
// compares the bytes sent with mFileSize. The list is not emptied after a transfer, so a repeated
// start sends the same files again.
IMPLEMENT_CONOBJECT(ManagerRequestFileUploader);

ManagerRequestFileUploader::~ManagerRequestFileUploader() {
    // The form goes only once the transfer that reads it is detached.
    CURLObject::stop();
    mForm.release(getHandle());
}

bool ManagerRequestFileUploader::applyRequestBody() {
    // The form is attached only after every part was added, so a failure on the way leaves the
    // handle with the body it had before.
    if (!mForm.begin(getHandle()) || !mForm.addEncodedFields(getHandle(), getPostFields())) {
        return false;
    }
    for (const UploadFile& file : mFiles) {
        if (!mForm.addFile(file.fieldName.c_str(), file.path.c_str(), file.sizeBytes)) {
            return false;
        }
    }
    mForm.attach(getHandle());
    return true;
}

void ManagerRequestFileUploader::stop() {
    ManagerRequest::stop();
    // Without a handle there is no byte count to ask for, and the transfer's state stays as the
    // base class left it.
    if (getHandle() && !uploadSentWhole(getHandle(), mFileSize)) {
        markFailed();
    }
}

bool ManagerRequestFileUploader::putUploadFile(const char* fieldName, const char* localFile) {
    if (refuseWhileRunning("ManagerRequestFileUploader::putUploadFile")) {
        return false;
    }
    const char* file = localFile ? localFile : "";
    if (!fieldName || !fieldName[0] || !file[0]) {
        Con::logWarningIn(Con::LogSystem::Communication,
                          "ManagerRequestFileUploader::putUploadFile() - Object %s could not add "
                          "upload file %s.  Make sure you have a local filename",
                          displayName(), file);
        return false;
    }
    File opened;
    // Opened here only to refuse a bad path early and to take the size; the form opens the path
    // again while sending. The size announced to libcurl is the one read now, so the file should
    // keep its length until the upload ends.
    if (opened.open(file, File::Read) != IoStatus::Ok) {
        Con::logWarningIn(Con::LogSystem::Communication,
                          "ManagerRequestFileUploader::putUploadFile() - Object %s could not add "
                          "upload file %s.  Couldn't open local file specified.",
                          displayName(), file);
        return false;
    }
    mFileSize = opened.getSize();
    mFiles.push_back({fieldName, file, mFileSize});
    return true;
}

ConsoleMethod(ManagerRequestFileUploader, putUploadFile, bool, 4, 4,
              "obj.putUploadFile(fieldName, localFile)") {
    return object->putUploadFile(argv[2], argv[3]);
}
