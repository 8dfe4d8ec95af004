// CWorldControl: the wrapper of the hosted 3-D browser control. Its window is the control's
// own; every operation is one dispatch call by the id of the control's tables.
#pragma once

#include "controlLibrary.h"
#include "dispatchControl.h"
#include "windowSystem.h"

#include <string>

class CWorldControl : public WindowTarget {
public:
    CWorldControl() = default;
    ~CWorldControl() override; // destroys the control and its window
    CWorldControl(const CWorldControl&) = delete;
    CWorldControl& operator=(const CWorldControl&) = delete;

    // Creates the control of the class as a visible child of the parent window.
    bool create(const char* classId, WindowHandle parent, U32 childId, const WindowBounds& rect);
    WindowHandle window() const { return mWindow; }
    bool move(const WindowBounds& rect);

    // Property get and put by the index of the property table, typed as the table says.
    bool getProperty(U32 index, DispatchValue& value);
    bool putProperty(U32 index, const DispatchValue& value);
    // A method by the index of the method table; the arguments are in its parameter types.
    bool callMethod(U32 index, const DispatchValue* args, U32 count, DispatchValue& result);

    bool setObserverWnd(S32 window);
    bool onUrlNotify2(const std::string& url, const std::string& mimeType, S32 first,
                      S32 second, const std::string& text, S32 reason);
    bool getHWnd(S32& window);

    intptr_t windowProc(WindowHandle window, U32 message, uintptr_t wParam,
                        intptr_t lParam) override;

private:
    bool call(S32 dispatchId, DispatchKind kind, const DispatchValue* args, U32 count,
              DispatchType resultType, DispatchValue& result);

    ControlLibrary mLibrary;
    DispatchControl* mControl = nullptr;
    WindowHandle mWindow = 0;
};
