// The script methods of CURLObject. Numbers are decimal integers and flags script
// booleans ("true" in any case, or a non-zero number).
#include "game/net/curlObject.h"

#include "console/consoleFunctions.h"
#include "game/net/curlResultNames.h"
#include "platform/platformString.h"

// Lets script drive a CURLObject through thin wrappers that convert argv[2] where needed and pass
// the call on to the member. The two numbers in each declaration bound the argument count, which
// includes the method name and the object, so 3, 3 means exactly one script argument. The setters
// hand back the member's own answer, so a false from it reaches the script.
ConsoleMethod(CURLObject, start, bool, 2, 2, "obj.start()") {
    return object->start();
}

ConsoleMethod(CURLObject, stop, bool, 2, 2, "obj.stop()") {
    object->stop();
    return true;
}

// stop comes first because a start such as CURLPost's refuses while running. The answer is true
// whatever start returns; isOpen tells whether the object is started.
ConsoleMethod(CURLObject, restart, bool, 2, 2, "obj.restart()") {
    object->stop();
    object->start();
    return true;
}

ConsoleMethod(CURLObject, setURL, bool, 3, 3, "obj.setURL(url)") {
    return object->setURL(argv[2], true);
}

ConsoleMethod(CURLObject, getURL, const char*, 2, 2, "obj.getURL()") {
    return object->getURL();
}

ConsoleMethod(CURLObject, setUserAgent, bool, 3, 3, "obj.setUserAgent(text)") {
    return object->setUserAgent(argv[2]);
}

// Name and password come as one text joined by a colon, not as two arguments.
ConsoleMethod(CURLObject, setUserNameAndPassword, bool, 3, 3,
              "obj.setUserNameAndPassword(name:password)") {
    return object->setUserNameAndPassword(argv[2]);
}

ConsoleMethod(CURLObject, setCustomHeaders, bool, 3, 3, "obj.setCustomHeaders(line)") {
    return object->setCustomHeaders(argv[2]);
}

ConsoleMethod(CURLObject, setEncodings, bool, 3, 3, "obj.setEncodings(text)") {
    return object->setEncodings(argv[2]);
}

ConsoleMethod(CURLObject, setMaxDownloadSpeed, bool, 3, 3, "obj.setMaxDownloadSpeed(bytes/s)") {
    return object->setMaxDownloadSpeed(stringToInt(argv[2]));
}

ConsoleMethod(CURLObject, setMaxUploadSpeed, bool, 3, 3, "obj.setMaxUploadSpeed(bytes/s)") {
    return object->setMaxUploadSpeed(stringToInt(argv[2]));
}

// libcurl's low speed limit and time work as a pair: with 100 and 30, a transfer that stays below
// 100 bytes/s for 30 seconds is given up.
ConsoleMethod(CURLObject, setLowSpeedLimit, bool, 3, 3, "obj.setLowSpeedLimit(bytes/s)") {
    return object->setLowSpeedLimit(stringToInt(argv[2]));
}

ConsoleMethod(CURLObject, setLowSpeedTime, bool, 3, 3, "obj.setLowSpeedTime(seconds)") {
    return object->setLowSpeedTime(stringToInt(argv[2]));
}

ConsoleMethod(CURLObject, setFollowLocation, bool, 3, 3, "obj.setFollowLocation(bool)") {
    return object->setFollowLocation(stringToBool(argv[2]));
}

ConsoleMethod(CURLObject, setAutoReferrer, bool, 3, 3, "obj.setAutoReferrer(bool)") {
    return object->setAutoReferrer(stringToBool(argv[2]));
}

ConsoleMethod(CURLObject, includeHeader, bool, 3, 3, "obj.includeHeader(bool)") {
    return object->includeHeader(stringToBool(argv[2]));
}

ConsoleMethod(CURLObject, setHeader, bool, 3, 3, "obj.setHeader(bool)") {
    return object->setHeader(stringToBool(argv[2]));
}

ConsoleMethod(CURLObject, setRecvData, bool, 3, 3, "obj.setRecvData(bool)") {
    return object->setRecvData(stringToBool(argv[2]));
}

ConsoleMethod(CURLObject, setVerbose, bool, 3, 3, "obj.setVerbose(bool)") {
    return object->setVerbose(stringToBool(argv[2]));
}

ConsoleMethod(CURLObject, setBody, bool, 3, 3, "obj.setBody(bool)") {
    return object->setBody(stringToBool(argv[2]));
}

ConsoleMethod(CURLObject, setProgress, bool, 3, 3, "obj.setProgress(bool)") {
    return object->setProgress(stringToBool(argv[2]));
}

ConsoleMethod(CURLObject, setHTTPVersion, bool, 3, 3, "obj.setHTTPVersion(name)") {
    return object->setHTTPVersionByName(argv[2]);
}

ConsoleMethod(CURLObject, isOpen, bool, 2, 2, "obj.isOpen()") {
    return object->isStarted();
}

// Needs no state of the object, only the shared name table: 0 gives "CURLE_OK" and 1000 gives
// "CURLE_UNKNOWN".
ConsoleMethod(CURLObject, resultCodeToString, const char*, 3, 3, "obj.resultCodeToString(code)") {
    return resultCodeToString(stringToInt(argv[2]));
}

// The status comes from the last status line parsed, so a 302 followed by a 200 reads as 200.
ConsoleMethod(CURLObject, statusCode, S32, 2, 2, "obj.statusCode()") {
    return object->getHTTPStatus();
}

// For "HTTP/1.1 404 Not Found" this is "Not Found", the text after the code.
ConsoleMethod(CURLObject, status, const char*, 2, 2, "obj.status()") {
    return object->getStatusText();
}
