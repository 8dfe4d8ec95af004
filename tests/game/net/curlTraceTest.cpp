// The verbose trace entries: labels, rows of 64, line ends, unshown bytes and large data.
#include "game/net/curlTrace.h"

#include <gtest/gtest.h>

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
        {"unshown bytes", 3, std::string("a\0b\x80\x7f\t", 6), true,
         "<= Recv data, 6 bytes\na.b.\x7f.\n"},
        {"full row then line end", 1, sixtyFour + "\r\nz", true,
         "<= Recv header, 67 bytes\n" + sixtyFour + "\nz\n"},
        {"full rows", 4, sixtyFour + sixtyFour + "b", true,
         "=> Send data, 129 bytes\n" + sixtyFour + "\n" + sixtyFour + "\nb\n"},
        {"lone carriage return", 5, "a\rb", true, "<= Recv SSL data, 3 bytes\na.b\n"},
        {"send ssl", 6, "q", true, "<= Send SSL data, 1 bytes\nq\n"},
        {"unknown kind", 7, "x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(appendTraceEntry(out, c.kind, c.data.data(), U32(c.data.size())), c.known);
        EXPECT_EQ(out, c.entry);
    }
}

TEST(CurlTrace, LargeDataIsFormattedWhole) {
    const std::string data(100000, 'p');
    std::string out;
    ASSERT_TRUE(appendTraceEntry(out, 4, data.data(), U32(data.size())));
    const std::string header = "=> Send data, 100000 bytes\n";
    const U32 rows = (100000 + 63) / 64;
    EXPECT_EQ(out.size(), header.size() + data.size() + rows);
    EXPECT_EQ(out.compare(0, header.size(), header), 0);
}
