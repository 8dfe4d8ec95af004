// The plug-in's window layer: registered messages, subclassing, posting and named events.
#include "windowSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the window layer through its static calls, with Recorder as the target that notes each
// message. Recorder answers with lParam, so the value sendMessage returns shows that the target
// was reached and its answer handed back. Each test uses message or event names of its own, as
// these stay known between calls.
class Recorder : public WindowTarget {
public:
    intptr_t windowProc(WindowHandle, U32 message, uintptr_t, intptr_t lParam) override {
        messages.push_back(message);
        return lParam;
    }
    std::vector<U32> messages;
};

} // namespace

TEST(WindowSystem, RegisteredMessagesAreNumberedByName) {
    const U32 first = WindowSystem::registerWindowMessage("WindowSystemTest.A");
    EXPECT_GE(first, WindowSystem::FirstRegisteredMessage);
    EXPECT_EQ(WindowSystem::registerWindowMessage("WindowSystemTest.A"), first);
    EXPECT_NE(WindowSystem::registerWindowMessage("WindowSystemTest.B"), first);
    EXPECT_EQ(WindowSystem::registerWindowMessage(""), 0u);
    EXPECT_EQ(WindowSystem::registerWindowMessage(nullptr), 0u);
}

TEST(WindowSystem, SubclassingAndPostedMessages) {
    Recorder original, replacement;
    const WindowHandle window = WindowSystem::createWindow(&original, 0, 0, {});
    ASSERT_NE(window, 0u);
    EXPECT_EQ(WindowSystem::createWindow(&original, 0xFFFFFF, 0, {}), 0u); // no such parent
    // The replaced target is handed back, and messages go to the new one from here on.
    EXPECT_EQ(WindowSystem::subclassWindow(window, &replacement), &original);
    EXPECT_EQ(WindowSystem::sendMessage(window, 5, 0, 42), 42);
    EXPECT_EQ(replacement.messages, std::vector<U32>{5});

    // Posted messages wait for dispatchPostedMessages, which delivers them in posting order and
    // returns their number, whereas sendMessage above ran the target at once.
    EXPECT_TRUE(WindowSystem::postMessage(window, 6, 0, 0));
    EXPECT_TRUE(WindowSystem::postMessage(window, 7, 0, 0));
    EXPECT_TRUE(replacement.messages.size() == 1); // nothing before the dispatch
    EXPECT_EQ(WindowSystem::dispatchPostedMessages(), 2u);
    EXPECT_EQ(replacement.messages, (std::vector<U32>{5, 6, 7}));

    // Message 8 is still waiting when its window goes, so the dispatch delivers nothing. The old
    // handle is then refused: sending gives 0, where Recorder would have answered 1.
    EXPECT_TRUE(WindowSystem::postMessage(window, 8, 0, 0));
    WindowSystem::destroyWindow(window);
    EXPECT_EQ(WindowSystem::dispatchPostedMessages(), 0u);
    EXPECT_FALSE(WindowSystem::postMessage(window, 9, 0, 0));
    EXPECT_EQ(WindowSystem::sendMessage(window, 9, 0, 1), 0);
    EXPECT_EQ(WindowSystem::subclassWindow(window, &original), nullptr);
}

TEST(WindowSystem, NamedEventOpenedAgainKeepsItsState) {
    EXPECT_FALSE(WindowSystem::namedEventExists("WindowSystemTest.Event"));
    EXPECT_TRUE(WindowSystem::createNamedEvent("WindowSystemTest.Event", true, false));
    // Only the last argument differs, asking for a set event. The call succeeds, but the existing
    // event stays unset.
    EXPECT_TRUE(WindowSystem::createNamedEvent("WindowSystemTest.Event", true, true));
    EXPECT_TRUE(WindowSystem::namedEventExists("WindowSystemTest.Event"));
    EXPECT_FALSE(WindowSystem::namedEventIsSet("WindowSystemTest.Event"));
    EXPECT_FALSE(WindowSystem::createNamedEvent("", true, true));
}
