// The verbose trace entries: labels, rows of 64, line ends, unshown bytes and large data;
// the secrets of headers, addresses and libcurl's texts redacted, bodies left out.
#include "game/net/curlTrace.h"

#include <gtest/gtest.h>

namespace {

// The rows a header block is shown in: line ends dropped, each line on a row.
std::string rowsOf(const std::string& block) {
    std::string rows;
    for (std::string::size_type at = 0; at < block.size();) {
        const std::string::size_type end = block.find("\r\n", at);
        rows += block.substr(at, end - at) + "\n";
        at = end + 2;
    }
    return rows;
}

} // namespace

TEST(CurlTrace, EntriesAreLabelledAndSplitIntoRows) {
    struct Case {
        const char* name;
        U32 kind;
        std::string data;
        bool known;
        std::string entry;
    };
    const std::string sixtyFour(64, 'a');
    const Case cases[] = {
        {"info", 0, "Connected to host\n", true, "== Info: Connected to host\n\n"},
        {"header lines", 2, "GET / HTTP/1.1\r\nHost: h\r\n\r\n", true,
         "=> Send header, 27 bytes\nGET / HTTP/1.1\nHost: h\n\n"},
        {"unshown bytes", 1, std::string("a\0b\x80\x7f\t", 6), true,
         "<= Recv header, 6 bytes\na.b.\x7f.\n"},
        {"full row then line end", 1, sixtyFour + "\r\nz", true,
         "<= Recv header, 67 bytes\n" + sixtyFour + "\nz\n"},
        {"full rows", 2, sixtyFour + sixtyFour + "b", true,
         "=> Send header, 129 bytes\n" + sixtyFour + "\n" + sixtyFour + "\nb\n"},
        {"lone carriage return", 1, "a\rb", true, "<= Recv header, 3 bytes\na.b\n"},
        {"unknown kind", 7, "x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(appendTraceEntry(out, c.kind, c.data.data(), U32(c.data.size())), c.known);
        EXPECT_EQ(out, c.entry);
    }
}

TEST(CurlTrace, BodiesAndTlsRecordsShowOnlyTheirSize) {
    const std::string body = "password=hunter2&token=s3cr3t";
    const std::pair<U32, const char*> kinds[] = {
        {3, "<= Recv data"}, {4, "=> Send data"}, {5, "<= Recv SSL data"}, {6, "<= Send SSL data"}};
    for (const auto& [kind, label] : kinds) {
        SCOPED_TRACE(label);
        std::string out;
        ASSERT_TRUE(appendTraceEntry(out, kind, body.data(), U32(body.size())));
        EXPECT_EQ(out, std::string(label) + ", 29 bytes\n");
    }
}

TEST(CurlTrace, SecretsOfHeadersAddressesAndTextsAreRedacted) {
    struct Case {
        const char* name;
        U32 kind;
        std::string data;
        std::string shown; // the block as shown, before it is split into rows
    };
    const Case cases[] = {
        {"request", 2,
         "POST /login?token=q7 HTTP/1.1\r\nHost: 127.0.0.1:80\r\n"
         "Authorization: Basic bWVtYmVyOmh1bnRlcjI=\r\nProxy-Authorization: Basic eDp5\r\n"
         "Cookie: sid=s3ss\r\nX-Session-Token: t0k\r\nX-Api-Key: k3y\r\n"
         "Referer: http://member:pw@h/from?token=q7\r\nAccept: */*\r\n\r\n",
         "POST /login HTTP/1.1\r\nHost: 127.0.0.1:80\r\nAuthorization: <redacted>\r\n"
         "Proxy-Authorization: <redacted>\r\nCookie: <redacted>\r\n"
         "X-Session-Token: <redacted>\r\nX-Api-Key: <redacted>\r\nReferer: http://h/from\r\n"
         "Accept: */*\r\n\r\n"},
        {"proxy request", 2, "GET http://me:pw@h/a?b=c HTTP/1.1\r\n\r\n",
         "GET http://h/a HTTP/1.1\r\n\r\n"},
        {"cookie set", 1, "Set-Cookie: sid=s3ss; Path=/\r\n", "Set-Cookie: <redacted>\r\n"},
        {"letter case", 1, "set-cookie2: sid=s3ss\r\n", "set-cookie2: <redacted>\r\n"},
        {"challenge", 1, "WWW-Authenticate: Basic realm=\"r\"\r\n",
         "WWW-Authenticate: <redacted>\r\n"},
        {"relative location", 1, "Location: /next?token=q7\r\n", "Location: /next\r\n"},
        {"folded value", 1, "\tsid=s3ss\r\n", " <redacted>\r\n"},
        {"status", 1, "HTTP/1.1 401 Unauthorized\r\n", "HTTP/1.1 401 Unauthorized\r\n"},
        {"plain value", 1, "Content-Type: text/html; charset=utf-8\r\n",
         "Content-Type: text/html; charset=utf-8\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        ASSERT_TRUE(appendTraceEntry(out, c.kind, c.data.data(), U32(c.data.size())));
        const char* label = c.kind == 1 ? "<= Recv header, " : "=> Send header, ";
        EXPECT_EQ(out, label + std::to_string(c.shown.size()) + " bytes\n" + rowsOf(c.shown));
    }
    const std::pair<std::string, std::string> texts[] = {
        {"Added cookie sid=\"s3ss\" for domain 127.0.0.1, path /, expire 0\n",
         "Added cookie <redacted>\n"},
        {"Replaced cookie sid=\"s3ss\" for domain h\n", "Replaced cookie <redacted>\n"},
        {"Server auth using Basic with user 'member'\n",
         "Server auth using Basic with user <redacted>\n"},
        {"Issue another request to this URL: 'http://member:pw@h/n?token=q7'\n",
         "Issue another request to this URL: 'http://h/n'\n"},
        {"Uses proxy env variable http_proxy == 'http://u:pw@proxy:3128'\n",
         "Uses proxy env variable http_proxy == 'http://proxy:3128'\n"},
    };
    for (const auto& [text, shown] : texts) {
        SCOPED_TRACE(text);
        std::string out;
        ASSERT_TRUE(appendTraceEntry(out, 0, text.data(), U32(text.size())));
        EXPECT_EQ(out, "== Info: " + shown + "\n");
    }
}

TEST(CurlTrace, LargeDataIsFormattedWhole) {
    const std::string data(100000, 'p');
    std::string out;
    ASSERT_TRUE(appendTraceEntry(out, 2, data.data(), U32(data.size())));
    const std::string header = "=> Send header, 100000 bytes\n";
    const U32 rows = (100000 + 63) / 64;
    EXPECT_EQ(out.size(), header.size() + data.size() + rows);
    EXPECT_EQ(out.compare(0, header.size(), header), 0);
}
