// The script methods of DCObject: its jobs' addresses and files, force, nuke previous,
// and the two starts.
#include "game/net/dcObject.h"

#include "console/consoleFunctions.h"
#include "platform/platformString.h"

// Lets script fill in and start the two jobs of a DCObject. Each method hands its one argument to
// the download job, the upload job or the object itself, or reads a value back, and keeps no state
// here. Script sets an address and a file first and then calls a start method, which works with
// what the job holds by then. The argument counts include the method name and the object, so a
// setter with 3 finds its value in argv[2].
ConsoleMethod(DCObject, setDownloadURL, void, 3, 3, "obj.setDownloadURL(url)") {
    object->download().setURL(argv[2]);
}

ConsoleMethod(DCObject, getDownloadURL, const char*, 2, 2, "obj.getDownloadURL()") {
    return object->download().getURL();
}

ConsoleMethod(DCObject, setDownloadLocalFilename, void, 3, 3,
              "obj.setDownloadLocalFilename(file)") {
    object->download().setLocalFileName(argv[2]);
}

ConsoleMethod(DCObject, getDownloadLocalFilename, const char*, 2, 2,
              "obj.getDownloadLocalFilename()") {
    return object->download().getLocalFileName();
}

ConsoleMethod(DCObject, setDownloadForce, void, 3, 3, "obj.setDownloadForce(bool)") {
    object->download().setForce(stringToBool(argv[2]));
}

ConsoleMethod(DCObject, getDownloadForce, bool, 2, 2, "obj.getDownloadForce()") {
    return object->download().getForce();
}

// Returns nothing to script, so a call that the object's owner check turns down looks the same as
// one that started.
ConsoleMethod(DCObject, startDCDownload, void, 2, 2, "obj.startDCDownload()") {
    object->startDownload();
}

ConsoleMethod(DCObject, setUploadURL, void, 3, 3, "obj.setUploadURL(url)") {
    object->upload().setURL(argv[2]);
}

ConsoleMethod(DCObject, getUploadURL, const char*, 2, 2, "obj.getUploadURL()") {
    return object->upload().getURL();
}

ConsoleMethod(DCObject, setUploadLocalFilename, void, 3, 3, "obj.setUploadLocalFilename(file)") {
    object->upload().setLocalFileName(argv[2]);
}

ConsoleMethod(DCObject, getUploadLocalFilename, const char*, 2, 2, "obj.getUploadLocalFilename()") {
    return object->upload().getLocalFileName();
}

ConsoleMethod(DCObject, startDCUpload, void, 2, 2, "obj.startDCUpload()") {
    object->startUpload();
}

ConsoleMethod(DCObject, getNukePrevious, bool, 2, 2, "obj.getNukePrevious()") {
    return object->getNukePrevious();
}

ConsoleMethod(DCObject, setNukePrevious, void, 3, 3, "obj.setNukePrevious(bool)") {
    object->setNukePrevious(stringToBool(argv[2]));
}
