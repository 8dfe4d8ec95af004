// Input from the window and the input devices: the modifier state every input event
// carries, the mouse lock, the input-device manager's switches, dropped links and files
// handed to the canvas, and the text clipboard.
#pragma once

#include "platform/inputEvent.h"
#include "platform/types.h"

// ---- Window input -------------------------------------------------------------------------
// The modifier bits held now (shared by the window's keys and the input devices).
U8 currentModifiers();
void setModifierState(U8 modifiers);
// Confines the cursor to the active window and reports its movement as relative axis events.
void applyMouseLock(bool on);
bool isMouseLocked();

// ---- Input devices (mice and joysticks) ---------------------------------------------------
void initInput();
void shutdownInput();
void enableInputManager();
void disableInputManager();
// When the main window becomes active, and when it loses activation.
void activateInput();
void deactivateInput();
// Once per platform step while input is active.
void processInput();
bool isInputEnabled();
bool isInputActive();
// True while the device manager, not the window, delivers the mouse.
bool inputDevicesOwnMouse();

// ---- Dropped links and files --------------------------------------------------------------
// A drag over the window (action 3) or a drop (action 2): the input record of object type
// 11, and beside it the dropped text and the client-area point. The text belongs to the
// window layer and lasts for the call.
struct DropEvent {
    InputEvent input;
    const char* text = nullptr;
    F32 x = 0.0f;
    F32 y = 0.0f;
};
// What the window layer asks of the GUI canvas; installed by the canvas while it exists.
struct CanvasHooks {
    // The window moved: the canvas redraws all of itself.
    void (*resetUpdateRegions)();
    // Sets the canvas's cursor to the point and hands it the event; true when a control
    // accepts the drop.
    bool (*dispatchDrop)(const DropEvent& event);
};
// Null removes the hooks; the hooks must outlive their installation.
void setCanvasHooks(const CanvasHooks* hooks);
const CanvasHooks* canvasHooks();

// ---- Clipboard ----------------------------------------------------------------------------
// The clipboard's text in a script return buffer, or an empty text.
const char* getClipboardText();
// False for a null text or a clipboard that cannot take it.
bool setClipboardText(const char* text);
