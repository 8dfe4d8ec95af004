// SyncdBuffer: posting while open, removal by target, refused targets, and the two drains:
// one that empties the queue, one that takes only what was queued when it began.
#include "game/av/syncdBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each handled message is recorded; a kind of 1 posts one more message of kind 2.
class EchoBuffer : public SyncdBuffer {
public:
    void handleMessage(MediaMessage& message) override {
        handled.push_back(message.kind);
        if (message.kind == 1) {
            postMessage(2, message.target);
        }
    }
    std::vector<S32> handled;
};

TEST(SyncdBuffer, PostsWhileOpenAndRemovesByTarget) {
    EchoBuffer buffer;
    int first = 0;
    int second = 0;
    EXPECT_FALSE(buffer.postMessage(3, &first));
    buffer.initQueue();
    EXPECT_TRUE(buffer.postMessage(3, &first));
    EXPECT_TRUE(buffer.postMessage(4, &second));
    EXPECT_TRUE(buffer.postMessage(5, &first));
    EXPECT_EQ(buffer.pendingCount(), 3);
    EXPECT_TRUE(buffer.removeFor(&first));
    EXPECT_FALSE(buffer.removeFor(&first));
    EXPECT_EQ(buffer.pendingCount(), 1);

    buffer.refuseTarget(&second);
    EXPECT_FALSE(buffer.postMessage(6, &second));
    EXPECT_TRUE(buffer.postMessage(7, &first));
    buffer.refuseTarget(nullptr);
    EXPECT_TRUE(buffer.postMessage(8, &second));
    buffer.drain(false);
    EXPECT_EQ(buffer.handled, (std::vector<S32>{4, 7, 8}));
    EXPECT_TRUE(buffer.isIdle());

    EXPECT_TRUE(buffer.postMessage(9, &first));
    EXPECT_TRUE(buffer.clear());
    EXPECT_FALSE(buffer.clear());
    buffer.shutdownQueue();
    EXPECT_FALSE(buffer.postMessage(3, &first));
    EXPECT_EQ(buffer.pendingCount(), 0);
}

TEST(SyncdBuffer, AQueuedDrainLeavesWhatItsMessagesPostForTheNextOne) {
    EchoBuffer buffer;
    buffer.initQueue();
    int target = 0;
    buffer.postMessage(1, &target);
    buffer.drainQueued();
    EXPECT_EQ(buffer.handled, std::vector<S32>{1});
    EXPECT_EQ(buffer.pendingCount(), 1);
    buffer.drainQueued();
    EXPECT_EQ(buffer.handled, (std::vector<S32>{1, 2}));

    buffer.handled.clear();
    buffer.postMessage(1, &target);
    buffer.drain(false); // what it posts is handled in the same drain
    EXPECT_EQ(buffer.handled, (std::vector<S32>{1, 2}));
    buffer.shutdownQueue();
}

} // namespace
