// The script methods of URLPostObject. Where a last bool argument is given, values are
// converted: when setting, "1" is stored as "true" and "0" as "false"; when getting, a
// missing value or "false" (any case) reads "0" and "true" (any case) reads "1".
#include "game/net/urlPostObject.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"

namespace {

// Gives script access to the object's parameters, results and settings, mostly as direct calls to
// the C++ method of the same name. Values pass through two small converters: one on the way in,
// one on the way out, both switched by the optional last argument. With that argument absent or
// false, text is stored as it comes, and only a missing value is changed, to an empty string on
// reading.
const char* storedValue(const char* value, bool convert) {
    if (convert && stringCompare(value, "1") == 0) {
        return "true";
    }
    if (convert && stringCompare(value, "0") == 0) {
        return "false";
    }
    return value;
}

// With conversion, null, "false" and "FALSE" read "0" and "True" reads "1", while other text such
// as "5" comes back unchanged. Without it, null becomes "" so script never receives a null
// pointer.
const char* shownValue(const char* value, bool convert) {
    if (!convert) {
        return value ? value : "";
    }
    if (!value || stringCompareNoCase(value, "false") == 0) {
        return "0";
    }
    return stringCompareNoCase(value, "true") == 0 ? "1" : value;
}

// The script's own arguments start at argv[2], so a setter's optional bool is argv[4]: with argc 4
// it is absent and reads false, and argv[4] is not touched.
bool convertArgument(S32 argc, const char** argv, S32 index) {
    return argc > index && stringToBool(argv[index]);
}

} // namespace

// setURLParam("flag", 1, true) stores "true", and that word is what the request sends;
// getURLParam("flag", true) then reads "1", getURLParam("flag") reads "true".
ConsoleMethod(URLPostObject, setURLParam, void, 4, 5, "obj.setURLParam(name, value[, bool])") {
    object->setURLParam(argv[2], storedValue(argv[3], convertArgument(argc, argv, 4)));
}

ConsoleMethod(URLPostObject, getURLParam, const char*, 3, 4, "obj.getURLParam(name[, bool])") {
    return shownValue(object->getURLParam(argv[2]), convertArgument(argc, argv, 3));
}

ConsoleMethod(URLPostObject, dropParam, void, 3, 3, "obj.dropParam(name)") {
    object->dropParam(argv[2]);
}

ConsoleMethod(URLPostObject, setBodyParam, void, 4, 5, "obj.setBodyParam(name, value[, bool])") {
    object->setBodyParam(argv[2], storedValue(argv[3], convertArgument(argc, argv, 4)));
}

ConsoleMethod(URLPostObject, getBodyParam, const char*, 3, 4, "obj.getBodyParam(name[, bool])") {
    return shownValue(object->getBodyParam(argv[2]), convertArgument(argc, argv, 3));
}

ConsoleMethod(URLPostObject, setPostFile, void, 4, 4, "obj.setPostFile(name, localFile)") {
    object->setPostFile(argv[2], argv[3]);
}

ConsoleMethod(URLPostObject, getPostFile, const char*, 3, 3, "obj.getPostFile(name)") {
    // A path is never converted, so a file called "true" keeps its name.
    return shownValue(object->getPostFile(argv[2]), false);
}

ConsoleMethod(URLPostObject, setResult, void, 4, 5, "obj.setResult(name, value[, bool])") {
    object->setResult(argv[2], storedValue(argv[3], convertArgument(argc, argv, 4)));
}

ConsoleMethod(URLPostObject, getResult, const char*, 3, 4, "obj.getResult(name[, bool])") {
    return shownValue(object->getResult(argv[2]), convertArgument(argc, argv, 3));
}

ConsoleMethod(URLPostObject, dropResult, void, 3, 3, "obj.dropResult(name)") {
    object->dropResult(argv[2]);
}

// Also turns auto-parse off, so a script that wants it on has to call setAutoParseResults
// afterwards.
ConsoleMethod(URLPostObject, setDownloadFile, void, 3, 3, "obj.setDownloadFile(path)") {
    object->setDownloadFile(argv[2]);
}

ConsoleMethod(URLPostObject, getDownloadFile, const char*, 2, 2, "obj.getDownloadFile()") {
    return object->getDownloadFile();
}

ConsoleMethod(URLPostObject, setCompletedCallback, void, 3, 3,
              "obj.setCompletedCallback(functionName)") {
    // Only the name is kept; the function is called by that name at completion.
    object->setCompletedCallback(argv[2]);
}

ConsoleMethod(URLPostObject, getCompletedCallback, const char*, 2, 2,
              "obj.getCompletedCallback()") {
    return object->getCompletedCallback();
}

ConsoleMethod(URLPostObject, setAutoParseResults, void, 3, 3, "obj.setAutoParseResults(bool)") {
    object->setAutoParseResults(stringToBool(argv[2]));
}

ConsoleMethod(URLPostObject, getAutoParseResults, bool, 2, 2, "obj.getAutoParseResults()") {
    return object->getAutoParseResults();
}

ConsoleMethod(URLPostObject, getResults, const char*, 2, 2, "obj.getResults()") {
    // With auto-parse on, onFinished moves the reply out to be parsed, so there would be no text
    // left to return.
    if (object->getAutoParseResults()) {
        Con::logErrorIn(Con::LogSystem::Script,
                        "%s() - must be used with autoParseResults turned off. %s",
                        "cURLPostObjectgetResults", Con::getCallStackString(-1, nullptr, 0));
        return "";
    }
    const std::string reply = object->getReply();
    // The copy goes into the console's return buffer, with one byte more for the NUL, because the
    // local string is gone once the method returns.
    char* result = Con::allocReturnString(U32(reply.size()) + 1);
    stringCopy(result, reply.c_str());
    return result;
}

// Runs the completion by hand: code 0 lets the HTTP status decide what the completed callback and
// "onComplete" receive. The transfer itself is not stopped.
ConsoleMethod(URLPostObject, onDoneOrError, void, 2, 2, "obj.onDoneOrError()") {
    object->complete(0);
}
