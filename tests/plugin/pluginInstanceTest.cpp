// An instance's life: attaching to the browser window and hosting the control, resizing,
// the document stream, URL notifications, the launch message and the page object.
#include "pluginFixture.h"
#include "worldPluginWnd.h"

#include "sysString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The tests drive one plug-in instance through its function table, as a browser would, and read
// the effects from the control's recorded calls and messages, the browser window's messages and
// the test browser's opened pages. Tests that need the control attach first; attaching itself
// makes one recorded call, so several of them clear the calls before the step they examine. Posted
// messages arrive only when dispatchPostedMessages runs, while sendMessage gives its answer at
// once. pluginWindow casts pdata to CPluginWnd before going down to the derived class, because a
// void pointer has to be turned back into the type it was stored as.
CWorldPluginWnd& pluginWindow(NPP_t& instance) {
    return *static_cast<CWorldPluginWnd*>(static_cast<CPluginWnd*>(instance.pdata));
}

// at() throws when the argument is missing, so a call that is too short fails the test instead of
// reading past the end.
const DispatchValue& arg(const RecordedCall& call, size_t index) {
    return call.args.at(index);
}

} // namespace

using InstanceTest = PluginFixture;

TEST_F(InstanceTest, CreationMakesTheEventAndRegistersTheMessage) {
    EXPECT_TRUE(WindowSystem::namedEventIsSet("MQ_NeedAcceleratorHook"));
    // Registering the same name again gives the same number, so the test can ask for it
    // independently of the plug-in.
    EXPECT_EQ(CWorldPluginWnd::urlMessage(),
              WindowSystem::registerWindowMessage("SetMQBrowserURL"));
    EXPECT_GE(CWorldPluginWnd::urlMessage(), WindowSystem::FirstRegisteredMessage);
    // Every name was asked for: 21 properties and 95 methods (no name twice).
    for (const char* name : {"ReadyState", "BackStyle", "OnNextViewpoint", "groupChat"}) {
        EXPECT_EQ(testBrowser().identifiers.count(name), 1u) << name;
    }
}

TEST_F(InstanceTest, FirstWindowAttachesAndHostsTheControl) {
    ASSERT_EQ(attach(), NPERR_NO_ERROR);
    CWorldPluginWnd& plug = pluginWindow(instance);
    EXPECT_TRUE(plug.attached());
    ASSERT_NE(plug.control(), nullptr);
    const WindowHandle control = plug.control()->window();
    EXPECT_EQ(WindowSystem::windowParent(control), browserHandle);
    EXPECT_EQ(WindowSystem::windowChildId(control), 1u);
    WindowBounds rect;
    ASSERT_TRUE(WindowSystem::windowBounds(control, rect));
    EXPECT_EQ(rect.width, 640u);
    EXPECT_EQ(rect.height, 480u);
    EXPECT_EQ(controlRecord().classId, "Moonquill.WorldControl");

    // Attaching makes exactly one call: id 49 with the browser window's handle. Destroying the
    // instance later makes the same call with 0.
    ASSERT_EQ(controlRecord().calls.size(), 1u);
    const RecordedCall& observer = controlRecord().calls[0];
    EXPECT_EQ(observer.dispatchId, 49);
    EXPECT_EQ(observer.kind, DispatchKind::Method);
    EXPECT_EQ(arg(observer, 0).integer, static_cast<S32>(browserHandle));
}

TEST_F(InstanceTest, SecondSetWindowOnlyResizes) {
    ASSERT_EQ(attach(), NPERR_NO_ERROR);
    // The handle is kept to show that the second call resizes the existing control rather than
    // making another.
    const WindowHandle control = pluginWindow(instance).control()->window();
    EXPECT_EQ(setWindow(handleValue(), 300, 200), NPERR_NO_ERROR);
    EXPECT_EQ(pluginWindow(instance).control()->window(), control);
    EXPECT_EQ(controlRecord().calls.size(), 1u); // no second setObserverWnd
    WindowBounds rect;
    ASSERT_TRUE(WindowSystem::windowBounds(control, rect));
    EXPECT_EQ(rect.width, 300u);
    EXPECT_EQ(rect.height, 200u);
    // A record without a handle after attaching still resizes.
    EXPECT_EQ(setWindow(nullptr, 10, 20), NPERR_NO_ERROR);
    ASSERT_TRUE(WindowSystem::windowBounds(control, rect));
    EXPECT_EQ(rect.width, 10u);
}

TEST_F(InstanceTest, WindowWithoutHandleBeforeAttachAnswersGenericError) {
    EXPECT_EQ(setWindow(nullptr, 640, 480), NPERR_GENERIC_ERROR);
    EXPECT_FALSE(pluginWindow(instance).attached());
    EXPECT_EQ(plugin.setwindow(&instance, nullptr), NPERR_GENERIC_ERROR);
    // The two refusals leave the instance usable: a record with a handle still attaches it.
    EXPECT_EQ(attach(), NPERR_NO_ERROR);
}

TEST_F(InstanceTest, SetWindowDuringTheAttachNeitherAttachesNorResizes) {
    // Starts at a value other than the expected answer, so a nested call that never ran cannot
    // pass as success.
    NPError inner = -1;
    bool attachingInside = false;
    // This runs while attach() is still creating the control, so the setwindow inside it arrives
    // halfway through the outer one.
    controlRecord().onCreate = [&] {
        attachingInside = pluginWindow(instance).attaching();
        // The 1x1 size would show if the nested call resized anything; the control must still be
        // 640 wide afterwards.
        NPWindow again = {handleValue(), 0, 0, 1, 1};
        inner = plugin.setwindow(&instance, &again);
    };
    ASSERT_EQ(attach(), NPERR_NO_ERROR);
    // The callback refers to locals of this test, so it is removed before they go out of scope.
    controlRecord().onCreate = nullptr;
    EXPECT_TRUE(attachingInside);
    EXPECT_EQ(inner, NPERR_NO_ERROR);
    EXPECT_EQ(controlRecord().alive, 1);
    WindowBounds bounds;
    ASSERT_TRUE(WindowSystem::windowBounds(pluginWindow(instance).control()->window(), bounds));
    EXPECT_EQ(bounds.width, 640u);
}

TEST_F(InstanceTest, AttachFailuresAnswerModuleLoadFailed) {
    // First failure: the library is there, but the control refuses to be created.
    controlRecord().refuseCreate = true;
    EXPECT_EQ(attach(), NPERR_MODULE_LOAD_FAILED_ERROR);
    EXPECT_FALSE(pluginWindow(instance).attached());
    EXPECT_EQ(pluginWindow(instance).control(), nullptr);

    // Second failure: the library itself cannot be loaded. The refusal is lifted below, so it
    // cannot be the cause this time.
    setenv("NPMQBROWSER_CONTROL_LIBRARY", "/nonexistent/control.so", 1);
    controlRecord().refuseCreate = false;
    EXPECT_EQ(attach(), NPERR_MODULE_LOAD_FAILED_ERROR);
    // The instance stays and is freed by NPP_Destroy (TearDown).
}

TEST_F(InstanceTest, StreamUrlIsPostedToTheControlWindowAndDataDiscarded) {
    ASSERT_EQ(attach(), NPERR_NO_ERROR);
    // Drops the observer call made by the attach, so the count below covers the stream alone.
    controlRecord().calls.clear();
    NPStream stream = {};
    // The bytes c3 a9 are one accented letter in UTF-8, so the address also tests that text
    // outside ASCII reaches the control unchanged.
    stream.url = "http://worlds.example/caf\xc3\xa9.wrl";
    U16 type = 1;
    EXPECT_EQ(plugin.newstream(&instance, "model/vrml", &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(type, 1);
    ASSERT_EQ(controlRecord().calls.size(), 1u);
    // The plug-in asks the control for its window through property -515 before it posts to it.
    EXPECT_EQ(controlRecord().calls[0].dispatchId, -515);
    EXPECT_EQ(controlRecord().calls[0].kind, DispatchKind::PropertyGet);

    // The address is posted, not sent, so the control receives nothing until the queue is run
    // here.
    EXPECT_EQ(WindowSystem::dispatchPostedMessages(), 1u);
    ASSERT_EQ(controlRecord().messages.size(), 1u);
    const RecordedMessage& posted = controlRecord().messages[0];
    EXPECT_EQ(posted.window, pluginWindow(instance).control()->window());
    EXPECT_EQ(posted.message, CWorldPluginWnd::urlMessage());
    EXPECT_EQ(posted.wParam, 0u);
    EXPECT_EQ(posted.text, stream.url);

    char data[100] = {};
    EXPECT_EQ(plugin.writeready(&instance, &stream), 268435455);
    // The answer is the number of bytes taken. All 100 are claimed although nothing is kept, so
    // the browser does not offer them again.
    EXPECT_EQ(plugin.write(&instance, &stream, 0, sizeof data, data), 100);
    EXPECT_EQ(plugin.destroystream(&instance, &stream, 0), NPERR_NO_ERROR);
}

TEST_F(InstanceTest, StreamWithoutControlOrWindowPostsNothing) {
    NPStream stream = {};
    stream.url = "http://worlds.example/a.wrl";
    U16 type = 1;
    // There is no control yet, but the stream is still accepted.
    EXPECT_EQ(plugin.newstream(&instance, "model/vrml", &stream, 0, &type), NPERR_NO_ERROR);
    ASSERT_EQ(attach(), NPERR_NO_ERROR);
    // Now the control exists but gives 0 as its window, so there is nowhere to post. The count at
    // the end covers both streams.
    controlRecord().answers[-515] = DispatchValue::makeInteger(DispatchType::I4, 0);
    EXPECT_EQ(plugin.newstream(&instance, "model/vrml", &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(WindowSystem::dispatchPostedMessages(), 0u);
}

TEST_F(InstanceTest, UrlNotificationGoesToTheControl) {
    ASSERT_EQ(attach(), NPERR_NO_ERROR);
    controlRecord().calls.clear();
    plugin.urlnotify(&instance, "http://worlds.example/b.wrl", -2, nullptr);
    ASSERT_EQ(controlRecord().calls.size(), 1u);
    const RecordedCall& call = controlRecord().calls[0];
    EXPECT_EQ(call.dispatchId, 55);
    ASSERT_EQ(call.args.size(), 6u);
    // The control gets six arguments: the address, the fixed type, two zeros, an empty text and
    // the reason, whose sign is kept (-2).
    EXPECT_EQ(arg(call, 0).text, "http://worlds.example/b.wrl");
    EXPECT_EQ(arg(call, 1).text, "model/vrml");
    EXPECT_EQ(arg(call, 2).integer, 0);
    EXPECT_EQ(arg(call, 3).integer, 0);
    EXPECT_EQ(arg(call, 4).text, "");
    EXPECT_EQ(arg(call, 5).integer, -2);
}

TEST_F(InstanceTest, LaunchMessageOpensWebPagesInANewWindow) {
    ASSERT_EQ(attach(), NPERR_NO_ERROR);
    const U32 launch = WindowSystem::registerWindowMessage("VURudero LaunchWebpage2D");
    struct Case { const char* url; bool opened; };
    const Case cases[] = {
        {"http://www.example.com/page", true},
        {"HTTPS://www.example.com/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        testBrowser().openedPages.clear();
        browserWindow.messages.clear();
        SysChar* text = allocSysString(c.url, static_cast<U32>(std::strlen(c.url)));
        // 7 is the browser window's own answer, so the plug-in passes the message on whether or
        // not it opened a page.
        EXPECT_EQ(WindowSystem::sendMessage(browserHandle, launch, 0,
                                            reinterpret_cast<intptr_t>(text)), 7);
        EXPECT_EQ(testBrowser().openedPages.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(testBrowser().openedPages[0].first, c.url);
            EXPECT_EQ(testBrowser().openedPages[0].second, "_blank");
        }
        // Processed as usual afterwards.
        EXPECT_EQ(browserWindow.messages, std::vector<U32>{launch});
    }
    testBrowser().openedPages.clear();
    // A message without a text opens nothing.
    WindowSystem::sendMessage(browserHandle, launch, 0, 0);
    EXPECT_TRUE(testBrowser().openedPages.empty());
}

TEST_F(InstanceTest, SubclassedWindowSwallowsMessage1526AndPassesOthers) {
    ASSERT_EQ(attach(), NPERR_NO_ERROR);
    // The plug-in answers 1526 itself with 0 and the browser window never sees it. Message 0x0005
    // gets the window's own 7 and is the only one recorded.
    EXPECT_EQ(WindowSystem::sendMessage(browserHandle, 1526, 0, 0), 0);
    EXPECT_EQ(WindowSystem::sendMessage(browserHandle, 0x0005, 0, 0), 7);
    EXPECT_EQ(browserWindow.messages, std::vector<U32>{0x0005});
}

TEST_F(InstanceTest, DestroyClearsObserverDeletesControlAndUnsubclasses) {
    ASSERT_EQ(attach(), NPERR_NO_ERROR);
    controlRecord().calls.clear();
    const WindowHandle control = pluginWindow(instance).control()->window();
    EXPECT_EQ(plugin.destroy(&instance, nullptr), NPERR_NO_ERROR);
    // Keeps TearDown from destroying the instance a second time.
    created = false;
    EXPECT_EQ(instance.pdata, nullptr);
    ASSERT_EQ(controlRecord().calls.size(), 1u);
    EXPECT_EQ(controlRecord().calls[0].dispatchId, 49);
    // The control is told that it has no observer window any more.
    EXPECT_EQ(arg(controlRecord().calls[0], 0).integer, 0);
    EXPECT_EQ(controlRecord().alive, 0);
    EXPECT_FALSE(WindowSystem::isWindow(control));
    // Message 1526 now gets the browser window's own 7 instead of 0, so the plug-in no longer
    // stands in front of that window.
    EXPECT_EQ(WindowSystem::sendMessage(browserHandle, 1526, 0, 0), 7);
}

TEST_F(InstanceTest, GetValueAnswersNamesAndTheSameObjectWithOneMoreReference) {
    const char* text = nullptr;
    ASSERT_EQ(plugin.getvalue(&instance, NPPVpluginNameString, &text), NPERR_NO_ERROR);
    EXPECT_STREQ(text, "Moonquill");
    ASSERT_EQ(plugin.getvalue(&instance, NPPVpluginDescriptionString, &text), NPERR_NO_ERROR);
    EXPECT_STREQ(text, "Browser Plugin for Moonquill");
    // A variable the plug-in has no value for.
    EXPECT_EQ(plugin.getvalue(&instance, static_cast<NPPVariable>(3), &text),
              NPERR_GENERIC_ERROR);

    NPObject* first = scriptable();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->referenceCount, 2u); // the plug-in's and the caller's
    NPObject* second = scriptable();
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->referenceCount, 3u);
    // The browser drops its two references; the plug-in's goes with the instance.
    testBrowser().funcs().releaseobject(first);
    testBrowser().funcs().releaseobject(second);
}
