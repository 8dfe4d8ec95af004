// The world layer's life cycle: hosting the control, the document stream, URL
// notifications and resizing.
#include "worldPluginWnd.h"

#include "browserFuncs.h"
#include "controlLibrary.h"
#include "sysString.h"

#include <cstring>
#include <new>

namespace {

// Hosts the control in the browser's window and feeds it addresses instead of data. The
// constructor obtains the message number and the script identifiers, hostControl creates the
// control, and onNewStream posts the stream's address to the control's window under gUrlMessage.
// The number is shared by all instances and is 0 until the first one is constructed.
U32 gUrlMessage = 0;

// The child id of the control in the plug-in window.
constexpr U32 ControlChildId = 1;

// x and y stay 0: the control is a child that fills the plug-in window, so the window's own
// position is left out.
WindowBounds controlBounds(const NPWindow& window) {
    WindowBounds rect;
    rect.width = window.width;
    rect.height = window.height;
    return rect;
}

} // namespace

U32 CWorldPluginWnd::urlMessage() {
    return gUrlMessage;
}

CWorldPluginWnd::CWorldPluginWnd(NPP instance) : CPluginWnd(instance) {
    gUrlMessage = WindowSystem::registerWindowMessage("SetMQBrowserURL");
    using namespace WorldControlTable;
    for (U32 i = 0; i < PropertyCount; ++i) {
        // Stored at the table's own index, which lets the scripting methods use a found position
        // directly as a table index.
        mPropertyIds[i] = browserGetStringIdentifier(properties[i].name);
    }
    for (U32 i = 0; i < MethodCount; ++i) {
        mMethodIds[i] = browserGetStringIdentifier(methods[i].name);
    }
}

CWorldPluginWnd::~CWorldPluginWnd() = default;

bool CWorldPluginWnd::hostControl(const NPWindow& window) {
    const WindowHandle parent = handleOf(window);
    if (parent == 0) {
        return false;
    }
    std::unique_ptr<CWorldControl> control(new (std::nothrow) CWorldControl);
    // Held locally until create succeeds, so mControl is either null or a working control; a
    // failed one is destroyed on return.
    if (!control ||
        !control->create(controlClassSetting(), parent, ControlChildId, controlBounds(window))) {
        return false;
    }
    mControl = std::move(control);
    // The answer is not tested: hosting counts as done even if the control turns the observer
    // down.
    mControl->setObserverWnd(static_cast<S32>(parent));
    return true;
}

void CWorldPluginWnd::unhostControl() {
    if (!mControl) {
        return;
    }
    // Must come before the reset, as the call needs a live control.
    mControl->setObserverWnd(0);
    mControl.reset();
}

NPError CWorldPluginWnd::onNewStream(const char* mimeType, NPStream* stream, NPBool seekable,
                                     U16* streamType) {
    if (!mControl || !stream || !stream->url) {
        return NPERR_NO_ERROR;
    }
    S32 controlWindow = 0;
    // The address goes to the window the control itself reports, and with none reported the stream
    // is still accepted.
    if (!mControl->getHWnd(controlWindow) || controlWindow == 0) {
        return NPERR_NO_ERROR;
    }
    SysChar* url = allocSysString(stream->url, static_cast<U32>(std::strlen(stream->url)));
    if (!url) {
        return NPERR_OUT_OF_MEMORY_ERROR;
    }
    // The control loads the world from the address and frees the string.
    if (!WindowSystem::postMessage(static_cast<WindowHandle>(controlWindow), gUrlMessage, 0,
                                   reinterpret_cast<intptr_t>(url))) {
        // A failed post leaves the string with this method; after a successful one it must not be
        // freed here.
        freeSysString(url);
    }
    return NPERR_NO_ERROR;
}

// Answering the full length tells the browser that every byte was taken; under NPAPI a negative
// answer would abort the stream.
S32 CWorldPluginWnd::onWrite(NPStream* stream, S32 offset, S32 length, void* buffer) {
    return length; // the control fetches the document itself
}

void CWorldPluginWnd::onUrlNotify(const char* url, NPReason reason, void* notifyData) {
    if (mControl) {
        // A null url is replaced because a std::string cannot be built from a null pointer.
        mControl->onUrlNotify2(url ? url : "", "model/vrml", 0, 0, "", static_cast<S32>(reason));
    }
}

NPError CWorldPluginWnd::resizeControl(const NPWindow& window) {
    // Resizing before the window is attached is an error, but attached without a control it
    // succeeds with nothing to move.
    if (!attached()) {
        return NPERR_GENERIC_ERROR;
    }
    if (mControl) {
        mControl->move(controlBounds(window));
    }
    return NPERR_NO_ERROR;
}
