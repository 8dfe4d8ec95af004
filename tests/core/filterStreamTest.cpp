// Tests of FilterStream's forwarding to the stream it wraps.
#include "core/filterStream.h"

#include "core/memStream.h"

#include <gtest/gtest.h>

namespace {

// The smallest filter: wraps a stream and changes nothing.
class PassThroughStream : public FilterStream {
public:
    // The pointer is borrowed, and detach() merely forgets it, so the wrapped stream must outlive
    // its use through the filter.
    bool attachTo(Stream* stream) override {
        mStream = stream;
        setStatus(IoStatus::Ok);
        return stream != nullptr;
    }
    void detach() override {
        mStream = nullptr;
        setStatus(IoStatus::Closed);
    }
    Stream* getWrappedStream() const override { return mStream; }

private:
    Stream* mStream = nullptr;
};

} // namespace

TEST(FilterStream, ForwardsReadsAndPositionsButRefusesWrites) {
    char bytes[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    MemStream wrapped(sizeof(bytes), bytes, true, true);
    PassThroughStream filter;
    char got[4] = {};
    // With nothing attached getWrappedStream() returns null, and each call has to fail or report
    // zero instead of following it.
    EXPECT_FALSE(filter.readBytes(1, got));
    EXPECT_FALSE(filter.seek(0));
    EXPECT_FALSE(filter.supports(Stream::StreamRead));
    EXPECT_EQ(filter.size(), 0u);

    ASSERT_TRUE(filter.attachTo(&wrapped));
    EXPECT_EQ(filter.size(), 6u);
    ASSERT_TRUE(filter.seek(2));
    EXPECT_EQ(wrapped.tell(), 2u);
    // Three bytes from position 2 are "cde"; the fourth element of got stays zero and ends the
    // string for the comparison.
    ASSERT_TRUE(filter.readBytes(3, got));
    EXPECT_STREQ(got, "cde");
    EXPECT_EQ(filter.tell(), 5u);

    // One byte, 'f', is left at position 5, so asking for four runs past the end.
    EXPECT_FALSE(filter.readBytes(4, got)); // the wrapped stream's end of stream shows through
    EXPECT_EQ(filter.getStatus(), IoStatus::EndOfStream);

    EXPECT_TRUE(filter.supports(Stream::StreamRead));
    EXPECT_TRUE(filter.supports(Stream::StreamPosition));
    EXPECT_FALSE(filter.supports(Stream::StreamWrite));
    EXPECT_FALSE(filter.writeBytes(1, "x"));
    EXPECT_EQ(filter.getStatus(), IoStatus::IllegalCall);
    // The refused write must not have reached the wrapped buffer either.
    EXPECT_EQ(bytes[5], 'f');
}
