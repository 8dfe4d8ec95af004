// The terminal behind standard input in key-at-a-time mode for the text console, and its
// restoration at every way out: a normal end, a forced end, a crash, a stop or quit key.
#pragma once

// Switches the terminal of standard input to non-canonical mode without echo (the console
// echoes itself; Ctrl+C and the other signal keys still work). A stop (Ctrl+Z) restores
// the terminal while the process is stopped and sets the mode again when it continues; a
// quit key restores it before the process ends. False when standard input is no terminal
// or the process runs in the background (changing the terminal would stop it).
bool enterConsoleTerminalMode();
// Whether the process is in the foreground of the terminal of standard input: a process in
// the background is stopped when it reads from the terminal.
bool inConsoleTerminalForeground();
// Gives the terminal back its settings from before; nothing when the mode is not set.
// Safe to call from a signal handler.
void restoreConsoleTerminal();
