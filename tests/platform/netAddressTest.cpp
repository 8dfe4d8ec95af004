// Address texts: the forms written, the forms parsed, and text from outside that must be
// refused.
#include "platform/netAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the address parser, the writer and the port parser against tables of texts. An address of
// four 255 bytes is written by name and not in digits, though both forms parse to the same value.
// Outputs are preloaded in the refusal cases because a failed parse must leave them unchanged.
std::string textOf(const NetAddress& address) {
    char text[NetAddressTextSize];
    netAddressToText(address, text);
    return text;
}

} // namespace

TEST(NetAddress, ParsesTheAcceptedForms) {
    struct Case {
        const char* text;
        U8 ip[4];
        U16 port;
    };
    const Case cases[] = {
        {"IP:1.2.3.4:28001", {1, 2, 3, 4}, 28001},
        {"ip:10.0.0.255:7", {10, 0, 0, 255}, 7},
        {"192.168.0.1:0", {192, 168, 0, 1}, 0},
        {"192.168.0.1", {192, 168, 0, 1}, DefaultNetPort},
        {"IP:192.168.0.1", {192, 168, 0, 1}, DefaultNetPort},
        {"001.02.3.000:00080", {1, 2, 3, 0}, 80},
        {"255.255.255.255:65535", {255, 255, 255, 255}, 65535},
        {"broadcast:28001", {255, 255, 255, 255}, 28001},
        {"IP:Broadcast:28001", {255, 255, 255, 255}, 28001},
        {"BROADCAST", {255, 255, 255, 255}, DefaultNetPort},
        {"localhost:5", {127, 0, 0, 1}, 5},
        {"IP:localhost", {127, 0, 0, 1}, DefaultNetPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NetAddress address{};
        ASSERT_TRUE(parseNetAddress(c.text, address));
        EXPECT_EQ(address.ip[0], c.ip[0]);
        EXPECT_EQ(address.ip[1], c.ip[1]);
        EXPECT_EQ(address.ip[2], c.ip[2]);
        EXPECT_EQ(address.ip[3], c.ip[3]);
        EXPECT_EQ(address.port, c.port);
    }
}

TEST(NetAddress, RefusesMalformedTextAndLeavesTheAddressAlone) {
    const std::string tooLong(300, '1'); // longer than any buffer that could hold its host
    const char* const cases[] = {
        "",
        "IP:",
        ":28000",
        "1.2.3.4:",
        "1.2.3.4:65536",
        "1.2.3.4:999999",
        "1.2.3.4:-1",
        "1.2.3.4:+1",
        "1.2.3.4:28o",
        "1.2.3.4: 80",
        "1.2.3.4:80:90",
        "1.2.3.256",
        "1.2.3",
        "1.2.3.4.5",
        "1..3.4",
        ".1.2.3",
        "1.2.3.4.",
        "1234.1.1.1",
        "1.2.3.4 ",
        " 1.2.3.4",
        "broadcast:",
        "host name:80",
        "host/name",
        "IP:IP:1.2.3.4",
        tooLong.c_str(),
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        NetAddress address{{9, 9, 9, 9}, 99};
        EXPECT_FALSE(parseNetAddress(text, address));
        EXPECT_EQ(address.ip[0], 9);
        EXPECT_EQ(address.port, 99);
    }
}

TEST(NetAddress, TextFormsRoundTrip) {
    struct Case {
        NetAddress address;
        const char* text;
    };
    const Case cases[] = {
        {{{127, 0, 0, 1}, 28000}, "IP:127.0.0.1:28000"},
        {{{0, 0, 0, 0}, 0}, "IP:0.0.0.0:0"},
        {{{10, 200, 30, 4}, 65535}, "IP:10.200.30.4:65535"},
        {{{255, 255, 255, 254}, 1}, "IP:255.255.255.254:1"},
        {{{255, 255, 255, 255}, 28001}, "IP:Broadcast:28001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textOf(c.address), c.text);
        NetAddress parsed{};
        ASSERT_TRUE(parseNetAddress(c.text, parsed));
        // Comparing the text again covers the four bytes and the port in one check.
        EXPECT_EQ(textOf(parsed), c.text);
    }
}

TEST(NetAddress, PortTextMustBeADecimalPort) {
    struct Case {
        const char* text;
        bool ok;
        U16 port;
    };
    // Five digits are the limit whatever the value: "00001" is port 1, while "000001" is refused.
    const Case cases[] = {
        {"0", true, 0},      {"28000", true, 28000}, {"65535", true, 65535}, {"00001", true, 1},
        {"65536", false, 0}, {"000001", false, 0},   {"", false, 0},         {"-1", false, 0},
        {"8o", false, 0},    {"0x10", false, 0},     {"1 ", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        U16 port = 7;
        EXPECT_EQ(parseNetPort(c.text, port), c.ok);
        // On refusal the port must still hold the 7 it started with.
        EXPECT_EQ(port, c.ok ? c.port : 7);
    }
}
