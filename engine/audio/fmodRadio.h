// The internet-radio channels over the outside radio library.
#pragma once

// Closes every radio channel and the library (shutdown).
void fmodShutdown();
