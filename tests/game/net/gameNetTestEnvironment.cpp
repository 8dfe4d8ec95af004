// Start of the HTTP tests: the shared network test start-up with script methods on
// CURLObject (and the general request's completion, method and named function) that
// record every transfer callback through "netTestRecord"; at the end, the drawing tests' GL
// window closed.
#include "netTestSupport.h"

#include "console/consoleFunctions.h"
#include "support/curlTestSupport.h"
#include "support/offscreenGL.h"

namespace {

std::vector<RecordedCall> gRecordedCalls;

const char* const RecorderScript =
    "function CURLObject::onHeaderData(%this, %text) {"
    "   netTestRecord(%this.getName(), \"onHeaderData\", %text); }"
    "function CURLObject::onVerbose(%this, %text) {"
    "   netTestRecord(%this.getName(), \"onVerbose\", %text); }"
    "function CURLObject::onRecvData(%this, %text) {"
    "   netTestRecord(%this.getName(), \"onRecvData\", %text); }"
    "function CURLObject::onProgress(%this, %a, %b, %c, %d) {"
    "   netTestRecord(%this.getName(), \"onProgress\", %a, %b, %c, %d); }"
    "function CURLObject::onError(%this, %code, %name) {"
    "   netTestRecord(%this.getName(), \"onError\", %code, %name); }"
    "function CURLObject::onDone(%this) {"
    "   netTestRecord(%this.getName(), \"onDone\"); }"
    "function URLPostObject::onComplete(%this, %code) {"
    "   netTestRecord(%this.getName(), \"onComplete\", %code); }"
    "function netTestCompleted(%id, %code) {"
    "   netTestRecord(%id.getName(), \"completed\", %code); }";

testing::Environment* const gGameNetEnvironment =
    testing::AddGlobalTestEnvironment(new NetworkTestEnvironment(RecorderScript));

// The drawing tests share one window, opened by the first of them; once closed it cannot be
// opened again in the program.
class GLWindowEnvironment : public testing::Environment {
public:
    void TearDown() override { closeOffscreenGL(); }
};

testing::Environment* const gGLWindowEnvironment =
    testing::AddGlobalTestEnvironment(new GLWindowEnvironment);

} // namespace

std::vector<RecordedCall>& recordedCalls() {
    return gRecordedCalls;
}

ConsoleFunction(netTestRecord, void, 3, 0, "netTestRecord(object, callback, arguments...)") {
    RecordedCall call;
    call.object = argv[1];
    call.callback = argv[2];
    for (S32 i = 3; i < argc; ++i) {
        call.arguments.push_back(argv[i]);
    }
    gRecordedCalls.push_back(call);
}
