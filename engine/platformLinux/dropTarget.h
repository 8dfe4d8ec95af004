// The text a drop on the main window hands the canvas: for a dropped file its path, or the
// address an Internet shortcut (".url") holds; for dropped text its first line. The text
// arrives as UTF-8 and leaves in code page 1252.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

// Longest address a shortcut may hold.
constexpr U32 MaxShortcutUrlLength = 2083;

// False when nothing usable was dropped; out ends with a NUL.
bool droppedText(bool isFile, const char* utf8, Vector<char>& out);
// The "url" value of the "InternetShortcut" section of a shortcut file's text (names
// ignoring case); false when there is none or it is longer than MaxShortcutUrlLength.
bool findShortcutUrl(const char* fileText, Vector<char>& url);
