// ManagerRequest: the reply's line splitter and map, and the completion warnings.
#include "game/net/managerRequest.h"

#include "core/log.h"
#include "platform/platformString.h"
#include "platform/textEncoding.h"

#include <cstring>

// Turns the reply of a form post into a map of keys and values. The constructor registers the
// receivers; receiveBody joins the delivered pieces into lines in mCarry, and processLine puts
// each finished line into mValues. After the transfer, onFinished reads the map for its warnings
// and the accessors serve it to callers. Pairs are stored under lower-cased keys and the accessors
// lower-case what they are asked for, so the two sides must change together.
IMPLEMENT_CONOBJECT(ManagerRequest);

namespace {

constexpr U32 Communication = Con::LogSystem::Communication;

// The lower-cased lookup form of a key.
std::string lookupKey(const char* key) {
    // A null key is looked up as "", and a key of 600 characters by its first 511.
    std::string lowered(key ? key : "", 0, ManagerRequest::MaxKeyChars);
    stringToLower(&lowered[0]);
    return lowered;
}

} // namespace

ManagerRequest::ManagerRequest() : mValues(true) {
    setRecvCallback(bodyReceiver, this);
    setHeaderCallback(parseHeadersReceiver, this);
    setHeader(true);
    setRecvData(true);
}

bool ManagerRequest::start() {
    // A start while the transfer is already started must not clear anything, because the pairs and
    // the partial line of the running reply would be lost.
    if (!isStarted()) {
        mValues.clear();
        mCarry.clear();
    }
    return CURLPost::start();
}

void ManagerRequest::bodyReceiver(void* request, const char* data, U32 size) {
    static_cast<ManagerRequest*>(request)->receiveBody(data, size);
}

void ManagerRequest::receiveBody(const char* data, U32 size) {
    const char* at = data;
    const char* const end = data + size;
    while (at < end) {
        // The search is bounded by the remaining size, not by a terminator. With the pieces
        // "a=1\nb=" and "2\n", the first stores a=1 and leaves "b=" in mCarry, and the second
        // completes it to "b=2".
        const char* lineFeed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        if (!lineFeed) {
            mCarry.append(at, size_t(end - at));
            return;
        }
        mCarry.append(at, size_t(lineFeed - at));
        // Tested on the joined line, so a carriage return that ended one delivery is still dropped
        // when its line feed opens the next.
        if (!mCarry.empty() && mCarry.back() == '\r') {
            mCarry.pop_back();
        }
        processLine(mCarry);
        mCarry.clear();
        at = lineFeed + 1;
    }
}

// "key=value" (leading "=" signs skipped, the key lower-cased, the first value of a key
// kept) or a bare word, stored as a key with the value "".
void ManagerRequest::processLine(std::string& line) {
    if (line.empty()) {
        return;
    }
    const std::string::size_type received = line.size();
    // The conversion works inside the string's own storage and can shorten the text, so the size
    // is then cut back to the terminator: a two-byte UTF-8 letter that becomes one byte turns 5
    // bytes into 4.
    utf8ToWindows1252InPlace(&line[0]);
    line.resize(std::strlen(line.c_str()));
    if (line.size() != received) {
        Con::logInfoIn(Communication, "ManagerRequest::processLine: UTF-8 decoding changed a "
                                      "reply line");
    }
    if (line.find('=') == std::string::npos) {
        // The line can have become empty since the first check, for instance when it began with a
        // zero byte.
        if (!line.empty()) {
            mValues.put(line.c_str(), "");
        }
        return;
    }
    const std::string::size_type keyStart = line.find_first_not_of('=');
    if (keyStart == std::string::npos) {
        return;
    }
    // The search starts after the leading signs: "=a=b=c" gives the key "a" and the value "b=c".
    // For "=a" nothing is found, so the key runs to the end of the line and the value is "".
    const std::string::size_type equals = line.find('=', keyStart);
    std::string key = line.substr(keyStart, equals - keyStart);
    stringToLower(&key[0]);
    if (!mValues.get(key.c_str())) {
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        mValues.put(key.c_str(), value.c_str());
    }
}

void ManagerRequest::onFinished() {
    // A failed transfer skips the warnings about its reply, but the base class's completion below
    // runs in either case.
    if (!hasFailed()) {
        if (getHTTPStatus() != 200) {
            const char* statusText = getStatusText();
            Con::logWarningIn(Communication, "'%s' connection status: %s (%d)", displayName(),
                              statusText[0] ? statusText : "(No Status Headers)", getHTTPStatus());
        }
        const char* status = mValues.get("status");
        // The comparison is case-sensitive, and a reply without a "status" key gives no warning
        // here.
        if (status && std::strcmp(status, "success") != 0) {
            Con::logWarningIn(Communication, "'%s' manager response: %s", displayName(), status);
            // Written in lower case because this lookup goes straight to the map, without
            // lookupKey.
            if (const char* message = mValues.get("statusmsg")) {
                Con::logWarningIn(Communication, "'%s' manager response message: %s", displayName(),
                                  message);
            }
        }
    }
    CURLPost::onFinished();
}

bool ManagerRequest::hasKey(const char* key) const {
    return mValues.get(lookupKey(key).c_str()) != nullptr;
}

const char* ManagerRequest::getValue(const char* key) const {
    const char* value = mValues.get(lookupKey(key).c_str());
    return value ? value : "";
}

const char* ManagerRequest::getValueBool(const char* key) const {
    const char* value = getValue(key);
    if (stringCompareNoCase(value, "true") == 0) {
        return "1";
    }
    return stringCompareNoCase(value, "false") == 0 ? "0" : value;
}

void ManagerRequest::putValue(const char* key, const char* value) {
    mValues.put(lookupKey(key).c_str(), value ? value : "");
}

const char* ManagerRequest::getKeyAt(U32 index) const {
    return index < mValues.size() ? mValues.getKey(index) : "";
}

const char* ManagerRequest::getValueAt(U32 index) const {
    return index < mValues.size() ? mValues.getValue(index) : "";
}

void ManagerRequest::dumpValues() const {
    for (U32 i = 0; i < mValues.size(); ++i) {
        Con::logInfoIn(Communication, "%s", mValues.getKey(i));
    }
}
