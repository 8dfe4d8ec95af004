// The splash picture shown while the client starts. It runs on a thread of its own so it
// keeps painting while the main thread loads, and fades out when the interface shows its
// first screen, a message box must be seen, or the client crashes.
#pragma once

// Asks the splash to close; with wait, waits up to 5 seconds for its thread to end (a
// thread still running then is let go). Nothing when no splash runs.
void closeSplash(bool wait);
