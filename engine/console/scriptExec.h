// Running and compiling script files found through the resource manager. A script file
// "x.cs" is compiled once into "x.cs.dso" beside it (layout in compiledFile.h), and later
// runs load that file while it is not older than its source, or when the source is gone.
// Mission files (".mis") always run from their source and are never written compiled.
//
// Downloaded content (anything below "dc/cache") is never run or compiled: a script or
// compiled file found there counts as absent.
#pragma once

#include "platform/types.h"

namespace Con {

// What "exec" does: runs the script file named by fileName ("~/" and "./" relative to the
// running script). False when nothing ran: the name has no extension, the file is missing
// or empty, or the program is shutting down. reportErrors false silences the errors of a
// bad name and of a missing file.
bool executeFile(const char* fileName, bool reportErrors);
// What "compile" does: compiles the script file to its ".dso" without running it.
bool compileFile(const char* fileName);

} // namespace Con
