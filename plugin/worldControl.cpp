// The hosted control's wrapper: creation in its window and the dispatch calls.
#include "worldControl.h"

#include "worldControlTable.h"

#include <cstdio>

using namespace WorldControlTable;

// Owns one control made by the control library, together with the window it lives in. create opens
// the library, makes the window with this object as its target, then makes the control inside it;
// destruction deletes the control while its window still exists. Property and method calls are
// checked against WorldControlTable by index and type, then all pass through call, which does the
// actual invoke. Failures come back as false.
CWorldControl::~CWorldControl() {
    delete mControl;
    if (mWindow) {
        WindowSystem::destroyWindow(mWindow);
    }
}

bool CWorldControl::create(const char* classId, WindowHandle parent, U32 childId,
                           const WindowBounds& rect) {
    // A second create is refused while a control exists. The library is opened before the window
    // is made, so a failure here leaves nothing to undo.
    if (mControl || !mLibrary.open(controlLibrarySetting())) {
        return false;
    }
    mWindow = WindowSystem::createWindow(this, parent, childId, rect);
    if (!mWindow) {
        std::fprintf(stderr, "CWorldControl::create: no window for control %s\n", classId);
        return false;
    }
    // The control is given its window's handle, so the window has to exist first. Messages
    // arriving before this assignment find mControl null, and windowProc answers 0.
    mControl = mLibrary.createControl(classId, mWindow);
    if (!mControl) {
        std::fprintf(stderr, "CWorldControl::create: no control of class %s\n", classId);
        WindowSystem::destroyWindow(mWindow);
        // Back to no window, so the destructor does not destroy the handle again and create can be
        // retried.
        mWindow = 0;
        return false;
    }
    return true;
}

bool CWorldControl::move(const WindowBounds& rect) {
    return WindowSystem::moveWindow(mWindow, rect);
}

bool CWorldControl::getProperty(U32 index, DispatchValue& value) {
    if (index >= PropertyCount) {
        return false;
    }
    const Property& property = properties[index];
    return call(property.dispatchId, DispatchKind::PropertyGet, nullptr, 0, property.type,
                value);
}

bool CWorldControl::putProperty(U32 index, const DispatchValue& value) {
    // The type must match exactly, with no conversion here. The index test comes first because it
    // guards the table reads after it.
    if (index >= PropertyCount || !properties[index].writable ||
        value.type != properties[index].type) {
        return false;
    }
    // A put asks for a Void result, so call fails if the control leaves anything else in it.
    DispatchValue none;
    return call(properties[index].dispatchId, DispatchKind::PropertyPut, &value, 1,
                DispatchType::Void, none);
}

bool CWorldControl::callMethod(U32 index, const DispatchValue* args, U32 count,
                               DispatchValue& result) {
    // The count must be exact: a caller with optional arguments has to fill them in beforehand, as
    // CWorldPluginWnd::callMethod does.
    if (index >= MethodCount || count != methods[index].paramCount) {
        return false;
    }
    const Method& method = methods[index];
    for (U32 i = 0; i < count; ++i) {
        if (args[i].type != method.params[i]) {
            return false;
        }
    }
    // Dispatch ids follow the table order: index 34 becomes 15 + 34 = 49, so moving a row changes
    // the id it calls.
    return call(methodDispatchId(index), DispatchKind::Method, args, count, method.result,
                result);
}

bool CWorldControl::setObserverWnd(S32 window) {
    // The window handle travels as an I4; 0 is what unhostControl passes to take the observer
    // away.
    DispatchValue arg = DispatchValue::makeInteger(DispatchType::I4, window);
    DispatchValue result;
    return callMethod(SetObserverWndMethod, &arg, 1, result);
}

bool CWorldControl::onUrlNotify2(const std::string& url, const std::string& mimeType,
                                 S32 first, S32 second, const std::string& text, S32 reason) {
    // Number, order and types must agree with the table row at OnUrlNotify2Method, or callMethod
    // answers false without reaching the control.
    const DispatchValue args[] = {
        DispatchValue::makeString(url),
        DispatchValue::makeString(mimeType),
        DispatchValue::makeInteger(DispatchType::I4, first),
        DispatchValue::makeInteger(DispatchType::I4, second),
        DispatchValue::makeString(text),
        DispatchValue::makeInteger(DispatchType::I4, reason),
    };
    DispatchValue result;
    return callMethod(OnUrlNotify2Method, args, 6, result);
}

bool CWorldControl::getHWnd(S32& window) {
    DispatchValue value;
    // On failure the caller's window variable keeps its old value.
    if (!getProperty(HWndProperty, value)) {
        return false;
    }
    window = value.integer;
    return true;
}

intptr_t CWorldControl::windowProc(WindowHandle window, U32 message, uintptr_t wParam,
                                   intptr_t lParam) {
    return mControl ? mControl->windowProc(window, message, wParam, lParam) : 0;
}

bool CWorldControl::call(S32 dispatchId, DispatchKind kind, const DispatchValue* args, U32 count,
                         DispatchType resultType, DispatchValue& result) {
    if (!mControl) {
        return false;
    }
    result = DispatchValue();
    // An invoke that succeeds with another result type also counts as failure, so callers can read
    // the member that the table's type names. The result is blanked again on failure, so no
    // partial answer gets out.
    if (!mControl->invoke(dispatchId, kind, args, count, resultType, result) ||
        result.type != resultType) {
        std::fprintf(stderr, "CWorldControl::call: dispatch id %d failed\n", dispatchId);
        result = DispatchValue();
        return false;
    }
    return true;
}
