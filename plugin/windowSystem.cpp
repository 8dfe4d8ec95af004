// Windows, registered messages, the posted-message queue and named events of the plug-in.
#include "windowSystem.h"

#include <deque>
#include <map>
#include <string>

namespace {

// Keeps windows, message numbers, queued messages and named events in one WindowState reached
// through state(). A message finds its receiver by looking the handle up in the window map:
// sendMessage calls the target at once, while postMessage queues the message until
// dispatchPostedMessages sends it. Targets are borrowed pointers that are not deleted here, so an
// owner must destroy its window, or put another target in place, before the target dies. Nothing
// is locked, so all calls belong on one thread.
struct WindowRecord {
    WindowTarget* target = nullptr;
    WindowHandle parent = 0;
    U32 childId = 0;
    WindowBounds rect;
};

// The arguments are held as plain numbers, so memory that lParam points to must stay alive until
// delivery.
struct PostedMessage {
    WindowHandle window;
    U32 message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct NamedEvent {
    bool manualReset = true;
    bool set = false;
};

struct WindowState {
    std::map<WindowHandle, WindowRecord> windows;
    // Handles count up and are not handed out again after a window is destroyed, so a stale handle
    // finds no window instead of a newer one.
    WindowHandle nextHandle = 0x100;
    std::map<std::string, U32> messages;
    std::deque<PostedMessage> posted;
    std::map<std::string, NamedEvent> events;
};

WindowState& state() {
    static WindowState instance; // made on first use, so any static initialiser may register
    return instance;
}

// The pointer stays valid while other windows come and go, as map entries do not move, but not
// after this window is erased.
WindowRecord* findWindow(WindowHandle window) {
    auto found = state().windows.find(window);
    return found == state().windows.end() ? nullptr : &found->second;
}

} // namespace

namespace WindowSystem {

WindowHandle createWindow(WindowTarget* target, WindowHandle parent, U32 childId,
                          const WindowBounds& rect) {
    // A null target is refused here because sendMessage calls the target without a test. Parent 0
    // makes a window without a parent; another value must name an existing window.
    if (!target || (parent != 0 && !findWindow(parent))) {
        return 0;
    }
    WindowHandle handle = state().nextHandle++;
    WindowRecord& record = state().windows[handle];
    record.target = target;
    record.parent = parent;
    record.childId = childId;
    record.rect = rect;
    return handle;
}

void destroyWindow(WindowHandle window) {
    // Removes this record alone: child windows keep theirs, and messages still queued for the
    // handle are dropped at dispatch. An unknown handle changes nothing.
    state().windows.erase(window);
}

bool isWindow(WindowHandle window) {
    return findWindow(window) != nullptr;
}

bool windowBounds(WindowHandle window, WindowBounds& rect) {
    const WindowRecord* record = findWindow(window);
    if (!record) {
        return false;
    }
    rect = record->rect;
    return true;
}

bool moveWindow(WindowHandle window, const WindowBounds& rect) {
    WindowRecord* record = findWindow(window);
    if (!record) {
        return false;
    }
    record->rect = rect;
    return true;
}

WindowHandle windowParent(WindowHandle window) {
    const WindowRecord* record = findWindow(window);
    return record ? record->parent : 0;
}

U32 windowChildId(WindowHandle window) {
    const WindowRecord* record = findWindow(window);
    return record ? record->childId : 0;
}

WindowTarget* subclassWindow(WindowHandle window, WindowTarget* target) {
    WindowRecord* record = findWindow(window);
    if (!record || !target) {
        return nullptr;
    }
    // The caller needs the old target to forward messages to it or to restore it later.
    WindowTarget* previous = record->target;
    record->target = target;
    return previous;
}

intptr_t sendMessage(WindowHandle window, U32 message, uintptr_t wParam, intptr_t lParam) {
    WindowRecord* record = findWindow(window);
    // The record is not touched after the call, so a handler may destroy its own window.
    return record ? record->target->windowProc(window, message, wParam, lParam) : 0;
}

bool postMessage(WindowHandle window, U32 message, uintptr_t wParam, intptr_t lParam) {
    if (!findWindow(window)) {
        return false;
    }
    state().posted.push_back({window, message, wParam, lParam});
    return true;
}

U32 dispatchPostedMessages() {
    U32 delivered = 0;
    while (!state().posted.empty()) {
        // Copied and popped before sending, because the handler may post again. Such messages join
        // the back of the queue and are delivered by this same loop.
        PostedMessage posted = state().posted.front();
        state().posted.pop_front();
        // The window may have been destroyed since the post; its message is then dropped and not
        // counted.
        if (findWindow(posted.window)) {
            sendMessage(posted.window, posted.message, posted.wParam, posted.lParam);
            ++delivered;
        }
    }
    return delivered;
}

U32 registerWindowMessage(const char* name) {
    if (!name || !*name) {
        return 0;
    }
    auto& messages = state().messages;
    auto found = messages.find(name);
    if (found != messages.end()) {
        return found->second;
    }
    // Names are not removed, so the map's size gives a fresh number each time: the first name gets
    // 0xC000, the second 0xC001.
    U32 number = FirstRegisteredMessage + static_cast<U32>(messages.size());
    messages.emplace(name, number);
    return number;
}

bool createNamedEvent(const char* name, bool manualReset, bool initiallySet) {
    if (!name || !*name) {
        return false;
    }
    // An existing event is opened with its state unchanged.
    state().events.emplace(name, NamedEvent{manualReset, initiallySet});
    return true;
}

bool namedEventExists(const char* name) {
    return name && state().events.count(name) != 0;
}

bool namedEventIsSet(const char* name) {
    if (!name) {
        return false;
    }
    auto found = state().events.find(name);
    return found != state().events.end() && found->second.set;
}

} // namespace WindowSystem
