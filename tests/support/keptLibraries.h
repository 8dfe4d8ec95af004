// Keeps every library loaded now (the GL driver among them) loaded to the end of the run:
// the driver keeps a little memory of drawing, which the leak checker attributes to its
// library, and so to its suppression, only while the library is still mapped.
#pragma once

void keepLoadedLibraries();
