// The recording 3-D browser control of the plug-in tests, built as a control library:
// every dispatch call and window message it receives, and the answers it gives.
#pragma once

#include "dispatchControl.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RecordedCall {
    S32 dispatchId;
    DispatchKind kind;
    std::vector<DispatchValue> args;
    DispatchType resultType;
};

struct RecordedMessage {
    WindowHandle window;
    U32 message;
    uintptr_t wParam;
    std::string text; // the system string of the URL message
};

struct ControlRecord {
    std::vector<RecordedCall> calls;
    std::vector<RecordedMessage> messages;
    std::map<S32, DispatchValue> answers; // answers by dispatch id; else what was put, or 0
    std::map<S32, DispatchValue> stored;
    U32 urlMessage = 0;   // the message whose lParam is a system string to free
    bool refuseCreate = false;
    std::function<void()> onCreate; // run inside the control's creation
    bool failCalls = false;
    WindowHandle window = 0;
    std::string classId;
    S32 alive = 0;

    void reset() { *this = ControlRecord(); }
};

// Exported by the control library.
extern "C" typedef ControlRecord* (*TestControlRecordFn)();
