// The recording control library: answers every call by the requested type and records it.
#include "testControl.h"

#include "sysString.h"

namespace {

// Answers dispatch calls and window messages while logging them in one gRecord that all controls
// share. Tests reach it through testControlRecord, so answers can be set before a control exists
// and calls read after it is gone. invoke logs a call first, then fails it, stores a put value or
// asks answerFor for a result.
ControlRecord gRecord;

DispatchValue zeroOf(DispatchType type) {
    DispatchValue value;
    value.type = type;
    return value;
}

class TestControl : public DispatchControl {
public:
    explicit TestControl(WindowHandle window) : mWindow(window) { ++gRecord.alive; }
    ~TestControl() override { --gRecord.alive; }

    bool invoke(S32 dispatchId, DispatchKind kind, const DispatchValue* args, U32 count,
                DispatchType resultType, DispatchValue& result) override {
        gRecord.calls.push_back({dispatchId, kind, {args, args + count}, resultType});
        if (gRecord.failCalls) {
            return false;
        }
        if (kind == DispatchKind::PropertyPut) {
            gRecord.stored[dispatchId] = args[0];
            return true;
        }
        result = answerFor(dispatchId, kind, resultType);
        return true;
    }

    intptr_t windowProc(WindowHandle window, U32 message, uintptr_t wParam,
                        intptr_t lParam) override {
        RecordedMessage record{window, message, wParam, ""};
        // For the URL message lParam is a system string that the receiver owns: it is copied into
        // the record and then freed. Other messages leave the text empty.
        if (message == gRecord.urlMessage && lParam != 0) {
            SysChar* text = reinterpret_cast<SysChar*>(lParam);
            record.text = sysStringToNarrow(text);
            freeSysString(text);
        }
        gRecord.messages.push_back(record);
        return 0;
    }

private:
    DispatchValue answerFor(S32 dispatchId, DispatchKind kind, DispatchType type) const {
        // An answer set by the test wins over a stored value. Without one, a get of id 3 after a
        // put of 5 returns 5, while a method call with id 3 gets the zero of the requested type.
        auto answer = gRecord.answers.find(dispatchId);
        if (answer != gRecord.answers.end()) {
            return answer->second;
        }
        auto stored = gRecord.stored.find(dispatchId);
        if (kind == DispatchKind::PropertyGet && stored != gRecord.stored.end()) {
            return stored->second;
        }
        if (dispatchId == -515) {
            return DispatchValue::makeInteger(DispatchType::I4, static_cast<S32>(mWindow));
        }
        return zeroOf(type);
    }

    WindowHandle mWindow;
};

} // namespace

extern "C" __attribute__((visibility("default"))) DispatchControl* createDispatchControl(
    const char* classId, WindowHandle window) {
    gRecord.classId = classId ? classId : "";
    gRecord.window = window;
    // The hook runs before refuseCreate is read, so it can still decide the outcome, and before
    // the new control is counted in alive.
    if (gRecord.onCreate) {
        gRecord.onCreate();
    }
    return gRecord.refuseCreate ? nullptr : new TestControl(window);
}

extern "C" __attribute__((visibility("default"))) ControlRecord* testControlRecord() {
    return &gRecord;
}
