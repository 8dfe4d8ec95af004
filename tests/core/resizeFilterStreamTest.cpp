// Tests of ResizeFilterStream windows over another stream.
#include "core/resizeFilterStream.h"

#include "core/memStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Byte i holds i & 0xFF, so a value tells which position it came from. The values repeat after 256
// bytes: position 256 holds 0 again.
std::string numbered(U32 size) {
    std::string bytes;
    for (U32 i = 0; i < size; ++i) {
        bytes += static_cast<char>(i & 0xFF);
    }
    return bytes;
}

} // namespace

TEST(ResizeFilterStream, ReadsOnlyItsWindowAndLeavesTheWrappedPositionAlone) {
    std::string bytes = numbered(300);
    MemStream wrapped(300, bytes.data(), true, true);
    ResizeFilterStream window;
    ASSERT_TRUE(window.attachTo(&wrapped));
    EXPECT_EQ(window.size(), 300u);
    // Window positions 0 to 99 now stand for positions 100 to 199 of the wrapped stream.
    ASSERT_TRUE(window.setRange(100, 100));
    // 42 lies outside the window, so a position left behind by one of the window's reads would
    // show in the checks of wrapped.tell().
    ASSERT_TRUE(wrapped.seek(42));

    std::string got(100, '\0');
    ASSERT_TRUE(window.readBytes(100, got.data()));
    EXPECT_EQ(got, bytes.substr(100, 100));
    EXPECT_EQ(window.tell(), 100u);
    EXPECT_EQ(wrapped.tell(), 42u);

    char more = 0;
    EXPECT_FALSE(window.readBytes(1, &more));
    EXPECT_EQ(window.getStatus(), IoStatus::EndOfStream);

    // A read past the window's end delivers what is left and says it fell short.
    ASSERT_TRUE(window.seek(60));
    // From position 60 the window has 40 bytes left, wrapped positions 160 to 199. The buffer asks
    // for 50, and its last 10 bytes are not compared.
    std::string tail(50, '\0');
    EXPECT_FALSE(window.readBytes(50, tail.data()));
    EXPECT_EQ(window.getStatus(), IoStatus::EndOfStream);
    EXPECT_EQ(tail.substr(0, 40), bytes.substr(160, 40));
    EXPECT_EQ(window.tell(), 100u);
    EXPECT_EQ(wrapped.tell(), 42u);
}

TEST(ResizeFilterStream, RangesMustLieInsideTheWrappedStream) {
    std::string bytes = numbered(300);
    MemStream wrapped(300, bytes.data(), true, false);
    ResizeFilterStream window;
    EXPECT_FALSE(window.setRange(0, 10)); // nothing wrapped yet
    ASSERT_TRUE(window.attachTo(&wrapped));
    struct Case { U32 start; U32 size; bool accepted; IoStatus status; };
    // The order of the rows matters, because a refused range leaves the previous one and its
    // status in place: 250 + 51 is 301, past the end, and the status stays Ok from 250 + 50. An
    // empty range may start at 299 but not at 300. In the last row the 32-bit sum wraps to 0x100,
    // or 256, which would look as if it fitted into 300 bytes.
    const Case cases[] = {
        {0, 300, true, IoStatus::Ok},           {250, 50, true, IoStatus::Ok},
        {250, 51, false, IoStatus::Ok},         {299, 0, true, IoStatus::EndOfStream},
        {300, 0, false, IoStatus::EndOfStream}, {0xFFFFFF00u, 0x200, false, IoStatus::EndOfStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.size));
        EXPECT_EQ(window.setRange(c.start, c.size), c.accepted);
        EXPECT_EQ(window.getStatus(), c.status);
    }
}

TEST(ResizeFilterStream, SeeksStopAtTheWindowsEnd) {
    std::string bytes = numbered(50);
    MemStream wrapped(50, bytes.data(), true, false);
    ResizeFilterStream window;
    ASSERT_TRUE(window.attachTo(&wrapped));
    ASSERT_TRUE(window.setRange(10, 20));
    struct Case { U32 position; bool result; U32 tell; IoStatus status; };
    // A seek to exactly 20 is valid and reports the end at once. A seek to 21 fails and leaves the
    // window standing at its end, and going back to 0 clears the status.
    const Case cases[] = {
        {5, true, 5, IoStatus::Ok},
        {20, true, 20, IoStatus::EndOfStream},
        {21, false, 20, IoStatus::EndOfStream},
        {0, true, 0, IoStatus::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(window.seek(c.position), c.result);
        EXPECT_EQ(window.tell(), c.tell);
        EXPECT_EQ(window.getStatus(), c.status);
    }
    char byte = 0;
    ASSERT_TRUE(window.readBytes(1, &byte));
    // Position 0 of the window is position 10 of the wrapped stream, where numbered() put the
    // value 10.
    EXPECT_EQ(byte, 10);
}

TEST(ResizeFilterStream, IsAtItsEndUntilARangeIsSetAndAnEmptyWindowRewinds) {
    std::string bytes = numbered(50);
    MemStream wrapped(50, bytes.data(), true, false);
    ResizeFilterStream window;
    ASSERT_TRUE(window.attachTo(&wrapped));
    // The wrapped stream is not empty, but attaching alone does not make the window readable;
    // setRange does, even when it covers the same bytes.
    EXPECT_EQ(window.getStatus(), IoStatus::EndOfStream);
    ASSERT_TRUE(window.setRange(10, 20));
    EXPECT_EQ(window.getStatus(), IoStatus::Ok);

    ASSERT_TRUE(window.setRange(30, 0));
    // In an empty window position 0 is also the end, so the seek succeeds and still reports
    // EndOfStream.
    EXPECT_TRUE(window.seek(0));
    EXPECT_EQ(window.getStatus(), IoStatus::EndOfStream);
    EXPECT_FALSE(window.seek(1));
    EXPECT_EQ(window.tell(), 0u);
}

TEST(ResizeFilterStream, IsReadOnlyAndClosedWhenDetached) {
    std::string bytes = numbered(16);
    MemStream wrapped(16, bytes.data(), true, true);
    ResizeFilterStream window;
    EXPECT_EQ(window.getStatus(), IoStatus::Closed);
    EXPECT_FALSE(window.supports(Stream::StreamRead));
    ASSERT_TRUE(window.attachTo(&wrapped));
    EXPECT_EQ(window.getWrappedStream(), &wrapped);
    EXPECT_TRUE(window.supports(Stream::StreamRead));
    EXPECT_TRUE(window.supports(Stream::StreamPosition));
    // The wrapped stream was built writable, so the refusal comes from the window itself.
    EXPECT_FALSE(window.supports(Stream::StreamWrite));
    EXPECT_FALSE(window.writeBytes(1, "x"));
    EXPECT_EQ(window.getStatus(), IoStatus::IllegalCall);

    window.detach();
    EXPECT_EQ(window.getStatus(), IoStatus::Closed);
    EXPECT_EQ(window.getWrappedStream(), nullptr);
    char byte = 0;
    // Without a wrapped stream, reads and seeks fail and the position reads as 0.
    EXPECT_FALSE(window.readBytes(1, &byte));
    EXPECT_FALSE(window.seek(0));
    EXPECT_EQ(window.tell(), 0u);
    EXPECT_FALSE(window.attachTo(nullptr));
}
