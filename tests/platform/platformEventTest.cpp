// Event records: the sizes each kind allows and the fields of the records the platform
// builds.
#include "platform/platformEvent.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PlatformEvent, EachKindAllowsOnlyItsSizes) {
    struct Case {
        U32 kind;
        U32 size;
        bool fits;
    };
    // Kinds of fixed size are tried at their size and just beside it, such as Input at 28 and 27.
    // Kinds of varying size are tried at their limits: a packet may have 1510 bytes but not 1511.
    // Kinds 9 and 0xFFFF are unknown, so no size fits them, not even the 8 that suits Quit.
    const Case cases[] = {
        {PlatformEvent::Input, 28, true},
        {PlatformEvent::Input, 27, false},
        {PlatformEvent::MouseMove, 20, true},
        {PlatformEvent::MouseMove, 21, false},
        {PlatformEvent::PacketReceived, 10, true},
        {PlatformEvent::PacketReceived, 1510, true},
        {PlatformEvent::PacketReceived, 1511, false},
        {PlatformEvent::Time, 8, true},
        {PlatformEvent::Time, 7, false},
        {PlatformEvent::Quit, 8, true},
        {PlatformEvent::ConsoleLine, 5, true},
        {PlatformEvent::ConsoleLine, 516, true},
        {PlatformEvent::ConsoleLine, 517, false},
        {PlatformEvent::SocketData, 1508, true},
        {PlatformEvent::SocketData, 7, false},
        {PlatformEvent::SocketAccepted, 20, true},
        {PlatformEvent::SocketState, 12, true},
        {PlatformEvent::SocketState, 4, false},
        {9, 8, false},
        {0xFFFF, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", size " << c.size);
        EXPECT_EQ(PlatformEvent::sizeFitsKind(c.kind, c.size), c.fits);
    }
}

TEST(PlatformEvent, RecordsAreLittleEndian) {
    U8 time[PlatformEvent::TimeSize];
    buildTimeEvent(time, 0x01020304);
    // Two bytes of kind, two bytes of total size, then the value with its low byte first:
    // 0x01020304 is stored as 4, 3, 2, 1.
    EXPECT_EQ(std::vector<U8>(time, time + 8), (std::vector<U8>{3, 0, 8, 0, 4, 3, 2, 1}));
    U8 quit[PlatformEvent::QuitSize];
    buildQuitEvent(quit, -2);
    EXPECT_EQ(std::vector<U8>(quit, quit + 8),
              (std::vector<U8>{4, 0, 8, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    const PlatformEvent event(quit);
    EXPECT_EQ(event.kind(), PlatformEvent::Quit);
    EXPECT_EQ(event.size(), 8u);
    // u32At gives the raw bits 0xFFFFFFFE; the cast brings back the sign.
    EXPECT_EQ(S32(event.u32At(PlatformEvent::ValueOffset)), -2);
    EXPECT_TRUE(event.isWellFormed());
}

TEST(PlatformEvent, ConsoleLineMustEndWithItsNul) {
    // The size of 7 counts the 4 header bytes, the two letters and the NUL.
    U8 line[] = {5, 0, 7, 0, 'h', 'i', 0};
    EXPECT_TRUE(PlatformEvent(line).isWellFormed());
    EXPECT_STREQ(PlatformEvent(line).text(), "hi");
    // The size still agrees with the kind, so only the lost terminator can make the record
    // malformed.
    line[6] = '!';
    EXPECT_FALSE(PlatformEvent(line).isWellFormed());
}
