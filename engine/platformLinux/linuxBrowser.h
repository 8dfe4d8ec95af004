// Starting the desktop's opener for an address or a folder.
#pragma once

// Starts "xdg-open" with the argument (an argument vector, no shell) in a session of its
// own; true once it was started. Callers check what they open.
bool startBrowserOpener(const char* argument);
