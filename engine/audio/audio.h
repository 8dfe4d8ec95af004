// The sound layer's start and stop.
#pragma once

// Opens the audio layer (platform start, not on a dedicated server).
void audioStartup();
// Closes it (shutdown).
void audioShutdown();
