// CURLPost: the form fields, the request they make, and the script methods.
#include "game/net/curlPost.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "core/log.h"

#include <curl/curl.h>

// Keeps the form as one encoded text and turns it into the request body at each start.
// addPostField appends through setPostFields, so both are refused while a transfer runs. start
// calls the virtual applyRequestBody, which a subclass can replace, before CURLObject::start.
IMPLEMENT_CONOBJECT(CURLPost);

namespace {

// libcurl's escape of a text, "" when it fails.
std::string escaped(CURL* handle, const char* text) {
    // A length of 0 makes libcurl measure the text itself.
    char* escape = curl_easy_escape(handle, text ? text : "", 0);
    if (!escape) {
        return std::string();
    }
    std::string result(escape);
    curl_free(escape);
    return result;
}

} // namespace

bool CURLPost::start() {
    if (refuseWhileRunning("CURLPost::start")) {
        return false;
    }
    return applyRequestBody() && CURLObject::start();
}

bool CURLPost::applyRequestBody() {
    if (mPostFields.empty()) {
        // The handle may still hold the POST of an earlier start.
        useGetRequest();
        return true;
    }
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once; "a=1&b=2"
    // gives 7.
    curl_easy_setopt(getHandle(), CURLOPT_POSTFIELDSIZE, long(mPostFields.size()));
    curl_easy_setopt(getHandle(), CURLOPT_COPYPOSTFIELDS, mPostFields.c_str());
    return true;
}

bool CURLPost::setPostFields(const char* text) {
    if (refuseWhileRunning("CURLPost::setPostFields")) {
        Con::logErrorIn(Con::LogSystem::Communication,
                        "tried to add post field when already started. %s",
                        Con::getCallStackString(-1, nullptr, 0));
        return false;
    }
    mPostFields = text ? text : "";
    return true;
}

bool CURLPost::addPostField(const char* name, const char* value) {
    std::string fields = mPostFields;
    if (!fields.empty()) {
        fields += '&';
    }
    // Escaping keeps "&" and "=" in a value from reading as separators: after "x=1", adding q with
    // "a&b" gives "x=1&q=a%26b".
    fields += escaped(getHandle(), name) + "=" + escaped(getHandle(), value);
    return setPostFields(fields.c_str());
}

ConsoleMethod(CURLPost, setPostFields, bool, 3, 3, "obj.setPostFields(text)") {
    return object->setPostFields(argv[2]);
}

ConsoleMethod(CURLPost, addPostField, bool, 4, 4, "obj.addPostField(name, value)") {
    return object->addPostField(argv[2], argv[3]);
}

ConsoleMethod(CURLPost, getPostFields, const char*, 2, 2, "obj.getPostFields()") {
    return object->getPostFields();
}
