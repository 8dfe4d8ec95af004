// CPluginWnd: the generic plug-in window of one instance. It takes over (subclasses) the
// browser's window, hosts a control in it, and answers the browser's calls; the world
// layer (CWorldPluginWnd) fills in the control and the page scripting.
#pragma once

#include "npapi.h"
#include "windowSystem.h"

class CPluginWnd : public WindowTarget {
public:
    explicit CPluginWnd(NPP instance);
    ~CPluginWnd() override; // releases the scriptable object
    CPluginWnd(const CPluginWnd&) = delete;
    CPluginWnd& operator=(const CPluginWnd&) = delete;

    virtual bool hostControl(const NPWindow& window) = 0;
    virtual void unhostControl() = 0;
    virtual bool hasMethod(NPIdentifier name) { return false; }
    virtual bool hasProperty(NPIdentifier name) { return false; }
    virtual bool getProperty(NPIdentifier name, NPVariant* result) { return false; }
    virtual bool setProperty(NPIdentifier name, const NPVariant* value) { return false; }
    virtual bool invoke(NPIdentifier name, const NPVariant* args, U32 count, NPVariant* result) {
        return false;
    }
    virtual bool invokeDefault(const NPVariant* args, U32 count, NPVariant* result) {
        return false;
    }
    virtual NPError onNewStream(const char* mimeType, NPStream* stream, NPBool seekable,
                                U16* streamType) {
        return NPERR_NO_ERROR;
    }
    virtual S32 onWrite(NPStream* stream, S32 offset, S32 length, void* buffer) = 0;
    virtual void onStreamAsFile(NPStream* stream, const char* fileName) {}
    virtual void onUrlNotify(const char* url, NPReason reason, void* notifyData) = 0;
    virtual NPError resizeControl(const NPWindow& window) = 0;
    virtual bool attachWindow(const NPWindow* window);
    virtual void onDestroy();
    virtual S16 handleEvent(void* event) { return 0; }
    // The page's object: made on the first request, then one more reference each time.
    virtual NPObject* scriptableObject();

    NPP instance() const { return mInstance; }
    bool attached() const { return mAttached; }
    bool attaching() const { return mAttaching; }
    WindowHandle browserWindow() const { return mWindow; }

    // The browser window's messages, once subclassed.
    intptr_t windowProc(WindowHandle window, U32 message, uintptr_t wParam,
                        intptr_t lParam) override;

    static WindowHandle handleOf(const NPWindow& window);

private:
    intptr_t defaultProc(WindowHandle window, U32 message, uintptr_t wParam, intptr_t lParam);
    void openLaunchedPage(intptr_t lParam);

    NPP mInstance;
    bool mAttached = false;
    bool mAttaching = false;
    NPObject* mScriptable = nullptr;
    WindowHandle mWindow = 0;
    WindowTarget* mPreviousTarget = nullptr;
};

// The message number the control sends to have a page opened in a new browser window.
U32 launchMessage();
