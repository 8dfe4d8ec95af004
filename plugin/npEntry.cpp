// The library's exported entry points and the plug-in function table they hand out.
#include "npapi.h"

#include "browserFuncs.h"
#include "worldPluginWnd.h"

#include <new>

// Connects the browser's C calls to the plug-in window object. NP_Initialize keeps the browser's
// functions and NP_GetEntryPoints hands out the callbacks defined here. newInstance then stores a
// window in the instance's pdata, the later callbacks find it there and forward to it, and
// destroyInstance removes it. Callbacks check for a null instance and, where they need the window,
// for a null pdata.
#define NP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The instance must not be null, so callers test it first; the result is null once destroyInstance
// has run.
CPluginWnd* windowOf(NPP instance) {
    return static_cast<CPluginWnd*>(instance->pdata);
}

NPError newInstance(const char*, NPP instance, U16, S16, char*[], char*[], NPSavedData*) {
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    // The nothrow form turns a failed allocation into an error code, as no exception should cross
    // into the browser's C calls.
    CPluginWnd* window = new (std::nothrow) CWorldPluginWnd(instance);
    if (!window) {
        return NPERR_OUT_OF_MEMORY_ERROR;
    }
    // Stored as a CPluginWnd pointer because windowOf casts the void pointer back to exactly that
    // type.
    instance->pdata = window;
    return NPERR_NO_ERROR;
}

NPError destroyInstance(NPP instance, NPSavedData**) {
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    if (CPluginWnd* window = windowOf(instance)) {
        // Hands the browser's window back to its previous message target before the object
        // receiving those messages is freed.
        window->onDestroy();
        delete window;
        instance->pdata = nullptr;
    }
    return NPERR_NO_ERROR;
}

NPError setWindow(NPP instance, NPWindow* record) {
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    CPluginWnd* window = windowOf(instance);
    if (!record || !window) {
        return NPERR_GENERIC_ERROR;
    }
    const bool hasHandle = record->window != nullptr;
    // Attaches on the first call that brings a handle. The attaching test stops a nested call,
    // made while the control is still being hosted, from starting a second attach.
    if (!window->attached() && !window->attaching() && hasHandle &&
        !window->attachWindow(record)) {
        return NPERR_MODULE_LOAD_FAILED_ERROR;
    }
    // A successful first attach falls through to here, so the control gets its size in the same
    // call. A record without a handle is passed on too, attached or not.
    if (window->attached() || !hasHandle) {
        return window->resizeControl(*record);
    }
    return NPERR_NO_ERROR; // an attach is in progress
}

NPError newStream(NPP instance, const char* type, NPStream* stream, NPBool seekable,
                  U16* streamType) {
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    CPluginWnd* window = windowOf(instance);
    return window ? window->onNewStream(type, stream, seekable, streamType)
                  : NPERR_GENERIC_ERROR;
}

NPError destroyStream(NPP instance, NPStream*, NPReason) {
    return instance ? NPERR_NO_ERROR : NPERR_INVALID_INSTANCE_ERROR;
}

void streamAsFile(NPP instance, NPStream* stream, const char* fileName) {
    if (instance && windowOf(instance)) {
        windowOf(instance)->onStreamAsFile(stream, fileName);
    }
}

S32 writeReady(NPP instance, NPStream*) {
    // Offers room for 268,435,455 bytes on each call, so the browser need not split its data on
    // the plug-in's account.
    return instance ? 0x0FFFFFFF : NPERR_INVALID_INSTANCE_ERROR;
}

S32 write(NPP instance, NPStream* stream, S32 offset, S32 length, void* buffer) {
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    CPluginWnd* window = windowOf(instance);
    return window ? window->onWrite(stream, offset, length, buffer) : NPERR_GENERIC_ERROR;
}

void print(NPP, void*) {}

S16 handleEvent(NPP instance, void* event) {
    return (instance && windowOf(instance)) ? windowOf(instance)->handleEvent(event) : 0;
}

void urlNotify(NPP instance, const char* url, NPReason reason, void* notifyData) {
    if (instance && windowOf(instance)) {
        windowOf(instance)->onUrlNotify(url, reason, notifyData);
    }
}

NPError getValue(NPP instance, NPPVariable variable, void* value) {
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    CPluginWnd* window = windowOf(instance);
    if (!window || !value) {
        return NPERR_GENERIC_ERROR;
    }
    switch (variable) {
    case NPPVpluginNameString:
        *static_cast<const char**>(value) = "Moonquill";
        return NPERR_NO_ERROR;
    case NPPVpluginDescriptionString:
        *static_cast<const char**>(value) = "Browser Plugin for Moonquill";
        return NPERR_NO_ERROR;
    case NPPVpluginScriptableNPObject: {
        // The object comes with a reference retained for the caller; the window keeps its own for
        // later requests. On failure null is still written to the caller's variable.
        NPObject* object = window->scriptableObject();
        *static_cast<NPObject**>(value) = object;
        return object ? NPERR_NO_ERROR : NPERR_OUT_OF_MEMORY_ERROR;
    }
    }
    return NPERR_GENERIC_ERROR;
}

NPError setValue(NPP instance, S32, void*) {
    return instance ? NPERR_NO_ERROR : NPERR_INVALID_INSTANCE_ERROR;
}

} // namespace

NP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* funcs) {
    // The caller states its table's size in advance; a smaller one would be overrun by the
    // assignments below.
    if (!funcs || funcs->size < MinPluginFuncsSize) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    funcs->version = NPVersionMinor;
    funcs->newp = newInstance;
    funcs->destroy = destroyInstance;
    funcs->setwindow = setWindow;
    funcs->newstream = newStream;
    funcs->destroystream = destroyStream;
    funcs->asfile = streamAsFile;
    funcs->writeready = writeReady;
    funcs->write = write;
    funcs->print = print;
    funcs->event = handleEvent;
    funcs->urlnotify = urlNotify;
    funcs->javaClass = nullptr;
    funcs->getvalue = getValue;
    funcs->setvalue = setValue;
    return NPERR_NO_ERROR;
}

NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* funcs) {
    if (!funcs) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    // The high byte is the major version, and only 0 is accepted: 0x001B passes, while 0x0100
    // gives 1 and is refused.
    if ((funcs->version >> 8) != 0) {
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    }
    if (funcs->size < MinNetscapeFuncsSize) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    // The table is copied, so later calls do not depend on the browser's pointer staying valid.
    setBrowserFuncs(*funcs);
    return NPERR_NO_ERROR;
}

NP_EXPORT NPError NP_Shutdown() {
    return NPERR_NO_ERROR;
}

// The MIME description browsers read to register the plug-in.
NP_EXPORT const char* NP_GetMIMEDescription() {
    return "model/vrml:.wrl:Moonquill Browser plugin";
}
