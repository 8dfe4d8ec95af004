// Call-stack texts and script path expansion.
#include "console/callStack.h"

#include "console/codeBlock.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Pushes doStart() <- Obj::onAdd() for the test's duration.
class TwoFrames : public testing::Test {
protected:
    // The caller is pushed first, so onAdd ends up as the innermost frame, number 0.
    void SetUp() override {
        gEvalState.pushFrame(internString("doStart"), Namespace::global());
        gEvalState.pushFrame(internString("onAdd"), Con::namespaceByName("Obj"));
    }
    // The frames live in the process-wide gEvalState, so both must go or later tests would see
    // them. GoogleTest runs this even after a failed assertion.
    void TearDown() override {
        gEvalState.popFrame();
        gEvalState.popFrame();
    }
};
} // namespace

TEST_F(TwoFrames, DescribesFramesInnermostFirst) {
    char buffer[256];
    Con::describeFrame(buffer, sizeof(buffer), 0);
    EXPECT_STREQ(buffer, "Obj::onAdd()");
    Con::describeFrame(buffer, sizeof(buffer), 1);
    EXPECT_STREQ(buffer, "doStart()");
    Con::describeFrame(buffer, sizeof(buffer), 2);
    EXPECT_STREQ(buffer, "(no scope)");
    // The first argument limits the number of frames: -1 lists them all, 1 only the innermost and
    // 0 none. Without a buffer the text is still returned.
    EXPECT_STREQ(Con::getCallStackString(-1, nullptr, 0), "Obj::onAdd() <- doStart()");
    EXPECT_STREQ(Con::getCallStackString(1, buffer, sizeof(buffer)), "Obj::onAdd()");
    EXPECT_STREQ(Con::getCallStackString(0, buffer, sizeof(buffer)), "(no scope)");
    // The back trace runs the other way, outermost frame first, and leaves out the parentheses.
    EXPECT_STREQ(Con::getBackTraceString(), "doStart->Obj::onAdd");
    // Twelve bytes hold 11 characters and the terminator, so the text is cut just before the
    // closing parenthesis.
    Con::getCallStackString(-1, buffer, 12);
    EXPECT_STREQ(buffer, "Obj::onAdd(");

    Con::setScheduledCallOrigin("(SCHEDULE 7) <- doStart()");
    // The limit of 1 leaves out the doStart frame; the doStart() seen here comes from the origin
    // text, which is added after the listed frames.
    EXPECT_STREQ(Con::getCallStackString(1, buffer, sizeof(buffer)),
                 "Obj::onAdd() <- (SCHEDULE 7) <- doStart()");
    Con::setScheduledCallOrigin(nullptr);
}

TEST(ResolveScriptPath, ExpandsAgainstTheRunningFile) {
    struct Case { const char* base; const char* path; bool ok; const char* out; };
    // "./" stands for the running file's folder and "~/" for the first folder of its path, so
    // "mod/ui/main.cs" gives "mod/ui/" and "mod/". Without a running file the path is left as it
    // is, and a file without a folder makes "./" fail with an empty result.
    const Case cases[] = {
        {nullptr, "~/x.cs", true, "~/x.cs"},
        {"mod/ui/main.cs", "./x.cs", true, "mod/ui/x.cs"},
        {"mod/ui/main.cs", "~/x.cs", true, "mod/x.cs"},
        {"mod/ui/main.cs", "plain/y.cs", true, "plain/y.cs"},
        {"main.cs", "./x.cs", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base ? c.base : "(none)") + " " + c.path);
        CodeBlock block(c.base ? internString(c.base, true) : nullptr);
        CodeBlock::setCurrent(c.base ? &block : nullptr);
        char out[64];
        EXPECT_EQ(Con::resolveScriptPath(out, sizeof(out), c.path), c.ok);
        EXPECT_STREQ(out, c.out);
        // The block is local to this pass of the loop, so it must not stay current after it is
        // destroyed.
        CodeBlock::setCurrent(nullptr);
    }
}

TEST(ResolveScriptPath, RefusesWhatDoesNotFit) {
    CapturedLog log;
    CodeBlock block(internString("mod/ui/main.cs", true));
    CodeBlock::setCurrent(&block);
    // Room for 11 characters: "mod/ui/much_too_long.cs" needs 23 and "a/b/c/d/e/f/g" needs 13.
    char out[12];
    EXPECT_FALSE(Con::resolveScriptPath(out, sizeof(out), "./much_too_long.cs"));
    EXPECT_STREQ(out, "");
    CodeBlock::setCurrent(nullptr);
    EXPECT_FALSE(Con::resolveScriptPath(out, sizeof(out), "a/b/c/d/e/f/g"));
    // One message per refusal, so a path that needs no expansion is measured against the buffer as
    // well.
    EXPECT_EQ(log.containing("Buffer overflow attempting to expand filename: ").size(), 2u);
    // "./x.cs" would fit the buffer, so this refusal comes from the missing folder alone and logs
    // its own message.
    CodeBlock noDir(internString("main.cs", true));
    CodeBlock::setCurrent(&noDir);
    EXPECT_FALSE(Con::resolveScriptPath(out, sizeof(out), "./x.cs"));
    CodeBlock::setCurrent(nullptr);
    EXPECT_EQ(log.containing("Illegal CodeBlock path detected (no mod directory): main.cs")
                  .size(),
              1u);
}
