// Response header reading: status lines, the header map and its first-value rule, and
// the bounds of a line.
#include "game/net/curlObject.h"

#include <gtest/gtest.h>

#include <string>

TEST(CurlObjectHeaders, StatusLinesAndHeaderLinesAreRead) {
    struct Case {
        const char* name;
        std::string text;
        bool parse;
        int status;
        const char* statusText;
        const char* header;
        const char* value;
    };
    const Case cases[] = {
        {"plain", "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n\r\n", true, 404,
         "Not Found", "content-type", "text/plain"},
        {"first cookie stays", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\n",
         true, 200, "OK", "SET-COOKIE", "a=1"},
        {"continue then final", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\n\r\n", true,
         201, "Created", "", ""},
        {"a redirect's headers are not the final response's",
         "HTTP/1.1 302 Found\r\nContent-Type: text/html\r\n\r\nHTTP/1.1 200 OK\r\n"
         "Content-Type: audio/mpeg\r\n\r\n",
         true, 200, "OK", "content-type", "audio/mpeg"},
        {"radio", "ICY 200 OK\r\nicy-name:Station\r\n", true, 200, "OK", "icy-name", "Station"},
        {"blanks after the colon", "HTTP/1.0 200 OK\nX-A:   \t spaced\n", true, 200, "OK", "x-a",
         "spaced"},
        {"no colon", "HTTP/1.1 200 OK\r\nnot a header\r\n", true, 200, "OK", "not a header", ""},
        {"parsing off", "HTTP/1.1 500 Server Error\r\nX-B: 1\r\n", false, 500, "Server Error",
         "x-b", ""},
        {"a later piece", "X-Late: yes\r\n", true, 0, "", "x-late", "yes"},
        {"empty", "", true, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CURLObject object;
        object.setParseHeaders(c.parse);
        object.parseHeaders(c.text.data(), U32(c.text.size()));
        EXPECT_EQ(object.getHTTPStatus(), c.status);
        EXPECT_STREQ(object.getStatusText(), c.statusText);
        EXPECT_STREQ(object.getHeaderValue(c.header), c.value);
    }
}

TEST(CurlObjectHeaders, LongLinesAreCutToTheLineBuffer) {
    const std::string value(5000, 'v');
    const std::string text = "HTTP/1.1 200 OK\r\nX-Long: " + value + "\r\nX-Next: 2\r\n";
    CURLObject object;
    object.setParseHeaders(true);
    object.parseHeaders(text.data(), U32(text.size()));
    const std::string kept = object.getHeaderValue("X-Long");
    EXPECT_EQ(kept, value.substr(0, CURLObject::HeaderLineChars - 1 - 8));
    EXPECT_STREQ(object.getHeaderValue("X-Next"), "2");
}
