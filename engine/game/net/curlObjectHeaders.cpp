// Reading response headers into the HTTP status, its text and the header map.
#include "game/net/curlObject.h"

#include "core/textLineReader.h"
#include "platform/platformString.h"

#include <cstring>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* text) {
    while (isBlank(*text)) {
        ++text;
    }
    return text;
}

const char* skipWord(const char* text) {
    while (*text && !isBlank(*text)) {
        ++text;
    }
    return text;
}

// A redirect or a "100 Continue" puts several status lines in one delivery; each begins
// a new response. Radio servers answer "ICY 200 OK".
bool isStatusLine(const char* line) {
    return stringCompareNoCaseN(line, "HTTP/", 5) == 0 ||
           stringCompareNoCaseN(line, "ICY ", 4) == 0;
}

} // namespace

bool CURLObject::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return stringCompareNoCase(a.c_str(), b.c_str()) < 0;
}

const char* CURLObject::getHeaderValue(const char* name) const {
    auto found = mHeaderMap.find(name ? name : "");
    return found == mHeaderMap.end() ? "" : found->second.c_str();
}

void CURLObject::parseHeadersReceiver(void* object, const char* text, U32 size) {
    static_cast<CURLObject*>(object)->parseHeaders(text, size);
}

// Each line is read from a copy of at most HeaderLineChars - 1 characters.
void CURLObject::parseHeaders(const char* text, U32 size) {
    TextLineReader lines(text, size);
    char line[HeaderLineChars];
    while (lines.next(line, sizeof(line))) {
        if (isStatusLine(line)) {
            parseStatusLine(line);
        } else if (mParseHeaders) {
            parseHeaderLine(line);
        }
    }
}

// "HTTP/1.1 404 Not Found": the second word is the status, the rest its text.
void CURLObject::parseStatusLine(const char* line) {
    const char* code = skipBlanks(skipWord(line));
    mHTTPStatus = stringToInt(code);
    mStatusText = skipBlanks(skipWord(code));
    // The headers of a redirect or of "100 Continue" are not the final response's.
    mHeaderMap.clear();
}

void CURLObject::parseHeaderLine(const char* line) {
    const char* colon = std::strchr(line, ':');
    if (!colon) {
        return;
    }
    mHeaderMap.emplace(std::string(line, colon), std::string(skipBlanks(colon + 1)));
}
