// The table between SDL's scan codes (key positions) and the engine's key codes.
#pragma once

#include "platform/types.h"

#include <SDL.h>

// 0 for a scan code that maps to no key.
U16 scancodeToKeyCode(SDL_Scancode scancode);
// SDL_SCANCODE_UNKNOWN for a key code without a scan code.
SDL_Scancode keyCodeToScancode(U16 keyCode);
