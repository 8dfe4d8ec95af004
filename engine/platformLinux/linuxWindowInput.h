// Window input inside the platform folder: SDL keyboard, mouse and drop events become input
// events; the pump and the window procedure call these.
#pragma once

#include <SDL.h>

// Keyboard, mouse button, wheel, motion and drop events; others are ignored.
void handleWindowInput(const SDL_Event& event);
// Clears the key state and mouse buttons, takes caps lock from the system and binds
// "Keyboard::modifierKeys".
void initKeyboardState();
// On regaining the application focus: the key state anew and the modifiers the system holds.
void resetModifiersFromSystem();
// Frees the cursor, then confines it to the window and centres it while locked and active.
void applyMouseClip();
// Reports a locked cursor's movement as relative axis events and puts it back in the centre.
void recentreLockedMouse();
// Posts a release for every mouse button the window saw pressed.
void releaseHeldMouseButtons();
